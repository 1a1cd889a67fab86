#include "StudentLookup.h"
#include "platform/Database.h"

namespace common {

std::optional<StudentRecord> lookupStudent(const QSqlDatabase& master, const QString& studentNo)
{
    QSqlQuery& query =
        platform::cachedStatement(master, QStringLiteral("SELECT gname, gakunen FROM 学生マスター WHERE Gno = ?"));
    platform::execPrepared(query, {studentNo});
    std::optional<StudentRecord> student;
    if (query.next())
        student = StudentRecord{platform::fieldText(query, QStringLiteral("gname")),
                                platform::fieldText(query, QStringLiteral("gakunen")).trimmed()};
    // Released at once: an engine may refuse some writes while a read is still stepping.
    query.finish();
    return student;
}

} // namespace common
