/*
 * Looks up student names with one statement, prepared at construction and reused by each nameOf
 * call.
 */
#include "StudentNames.h"
#include "platform/Database.h"

namespace recordcard {

StudentNames::StudentNames(const QSqlDatabase& master)
    : m_query(platform::prepareSql(master, QStringLiteral("SELECT gname FROM 学生マスター WHERE Gno = ?")))
{
}

QString StudentNames::nameOf(const QString& number)
{
    platform::execPrepared(m_query, {number});
    const QString name = m_query.next() ? platform::fieldText(m_query, QStringLiteral("gname")) : kMissingStudentName;
    // finish() drops the result so the statement can run again.
    m_query.finish();
    return name;
}

} // namespace recordcard
