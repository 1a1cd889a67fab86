/*
 * Builds CSV lines from text fields, quoting either every field or only those that would otherwise
 * break a column.
 */
#include "CsvFields.h"

namespace common {

QString quotedCsvField(const QString& field)
{
    QString doubled = field;
    // Each quote is doubled, so a"b is written as "a""b".
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString csvLine(const QStringList& fields, bool quoteAll)
{
    // With quoting off, a field holding a comma or line break spreads over extra columns or lines.
    if (!quoteAll)
        return fields.join(QLatin1Char(','));
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << quotedCsvField(field);
    return quoted.join(QLatin1Char(','));
}

QString csvFieldQuotedWhereNeeded(const QString& field)
{
    // A lone CR or a lone LF is enough to quote the field.
    for (const QChar c : field)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return quotedCsvField(field);
    return field;
}

QString csvLineQuotedWhereNeeded(const QStringList& fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString& field : fields)
        written << csvFieldQuotedWhereNeeded(field);
    return written.join(QLatin1Char(','));
}

} // namespace common
