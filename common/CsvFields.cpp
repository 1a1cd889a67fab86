#include "CsvFields.h"

namespace common {

QString quotedCsvField(const QString& field)
{
    QString doubled = field;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString csvLine(const QStringList& fields, bool quoteAll)
{
    if (!quoteAll)
        return fields.join(QLatin1Char(','));
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << quotedCsvField(field);
    return quoted.join(QLatin1Char(','));
}

} // namespace common
