/*
 * Looks up students in 学生マスター by number, either one at a time through a statement cached per
 * connection, or all at once into a hash. Both paths turn a row into a StudentRecord the same way.
 */
#include "StudentLookup.h"
#include "platform/Database.h"
#include "common/schema/Names.h"

namespace common {

namespace {

StudentRecord recordOf(const QSqlQuery& query)
{
    return StudentRecord{platform::fieldText(query, common::col::gname), platform::fieldText(query, common::col::gakunen)};
}

} // namespace

std::optional<StudentRecord> lookupStudent(const QSqlDatabase& master, const QString& studentNo)
{
    QSqlQuery& query =
        platform::cachedStatement(master, QStringLiteral("SELECT gname, gakunen FROM 学生マスター WHERE Gno = ?"));
    platform::execPrepared(query, {studentNo});
    std::optional<StudentRecord> student;
    if (query.next())
        student = recordOf(query);
    // Released at once: an engine may refuse some writes while a read is still stepping.
    query.finish();
    return student;
}

QHash<QString, StudentRecord> lookupAllStudents(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT Gno, gname, gakunen FROM 学生マスター"));
    QHash<QString, StudentRecord> students;
    while (query.next()) {
        if (query.value(0).isNull())
            continue;
        // Numbers are keyed as text, so "0123" and "123" stay apart.
        const QString number = query.value(0).toString();
        // On a duplicate number the first row read is kept, matching lookupStudent's first-row
        // answer.
        if (!students.contains(number))
            students.insert(number, recordOf(query));
    }
    return students;
}

} // namespace common
