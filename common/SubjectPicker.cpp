/*
 * Builds the subject picker's "code-name" items from Subjlist, and reads a code back out of an
 * item.
 */
#include "SubjectPicker.h"
#include "platform/Database.h"
#include "common/schema/Names.h"

namespace common {

QStringList LoadSubjectMasterList(const QSqlDatabase& master)
{
    QStringList items;
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT KMNO, KMNA FROM Subjlist ORDER BY KMNO"));
    while (query.next())
        items << platform::fieldText(query, common::col::KMNO) + u'-' + platform::fieldText(query, common::col::KMNA);
    return items;
}

QString subjectCodeOf(const QString& pickerText)
{
    // Takes the text before the first "-": "12-A" gives "12", and a text with no "-" gives itself.
    return pickerText.section(u'-', 0, 0);
}

QString subjectPickerText(const QSqlDatabase& master, const QString& code)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT KMNO, KMNA FROM Subjlist WHERE KMNO = ?"), {code});
    // A code that Subjlist does not hold is shown as the bare code.
    if (!query.next())
        return code;
    return platform::fieldText(query, common::col::KMNO) + u'-' + platform::fieldText(query, common::col::KMNA);
}

} // namespace common
