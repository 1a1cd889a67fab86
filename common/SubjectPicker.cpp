#include "SubjectPicker.h"
#include "platform/Database.h"

namespace common {

QStringList subjectPickerItems(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT KMNO, KMNA FROM Subjlist ORDER BY KMNO"));
    QStringList items;
    while (query.next())
        items << platform::fieldText(query, QStringLiteral("KMNO")) + u'-' + platform::fieldText(query, QStringLiteral("KMNA"));
    return items;
}

QString subjectCodeOfItem(const QString& item) { return item.section(u'-', 0, 0); }

} // namespace common
