/*
 * Looks up a student's name and grade in the master by number, using a cached prepared statement.
 */
#include "StudentNames.h"
#include "platform/Database.h"

namespace pupilroll {

std::optional<StudentEntry> findStudent(const QSqlDatabase& master, const QString& number)
{
    QSqlQuery& query = platform::cachedStatement(master, QStringLiteral("SELECT gname, gakunen FROM 学生マスター WHERE Gno = ?"));
    platform::execPrepared(query, {number});
    std::optional<StudentEntry> student;
    // Only the first matching row is used.
    if (query.next())
        student = StudentEntry{query.value(0).toString(), query.value(1).toString()};
    // Ends the read so the cached statement holds no open result before its next run.
    query.finish();
    return student;
}

} // namespace pupilroll
