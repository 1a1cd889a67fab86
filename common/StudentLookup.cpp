#include "StudentLookup.h"
#include "platform/Database.h"
#include "common/schema/Names.h"

namespace common {

std::optional<StudentRecord> lookupStudent(const QSqlDatabase& master, const QString& studentNo)
{
    QSqlQuery& query =
        platform::cachedStatement(master, QStringLiteral("SELECT gname, gakunen FROM 学生マスター WHERE Gno = ?"));
    platform::execPrepared(query, {studentNo});
    std::optional<StudentRecord> student;
    if (query.next())
        student = StudentRecord{platform::fieldText(query, common::col::gname),
                                platform::fieldText(query, common::col::gakunen).trimmed()};
    // Released at once: SQLite refuses some writes while a read is still stepping.
    query.finish();
    return student;
}

} // namespace common
