/*
 * Converts between subject codes and the picker's "code-name" texts built from Subjlist.
 */
#include "SubjectPicker.h"
#include "platform/Database.h"

namespace handroll {

QStringList LoadSubjectMasterList(const QSqlDatabase& master)
{
    QStringList items;
    auto query = platform::runSql(master, QStringLiteral("SELECT KMNO, KMNA FROM Subjlist ORDER BY KMNO"));
    while (query.next())
        items << platform::fieldText(query, QStringLiteral("KMNO")) + QLatin1Char('-') +
                     platform::fieldText(query, QStringLiteral("KMNA"));
    return items;
}

QString subjectCodeOf(const QString& pickerText)
{
    const qsizetype dash = pickerText.indexOf(QLatin1Char('-'));
    // For example, "KA-英語" gives "KA".
    return dash < 0 ? pickerText : pickerText.left(dash);
}

QString subjectPickerText(const QSqlDatabase& master, const QString& code)
{
    auto query = platform::runSql(master, QStringLiteral("SELECT KMNO, KMNA FROM Subjlist WHERE KMNO = ?"), {code});
    // An unknown code comes back bare, so subjectCodeOf on the result still gives the code when
    // the code has no dash.
    if (!query.next())
        return code;
    return platform::fieldText(query, QStringLiteral("KMNO")) + QLatin1Char('-') +
           platform::fieldText(query, QStringLiteral("KMNA"));
}

} // namespace handroll
