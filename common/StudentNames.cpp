#include "StudentNames.h"
#include "platform/Database.h"
#include "common/schema/Names.h"

namespace common {

std::optional<QString> findStudentName(const QSqlDatabase& master, const QString& number)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT gname FROM 学生マスター WHERE Gno = ?"), {number});
    if (!query.next())
        return std::nullopt;
    return platform::fieldText(query, common::col::gname);
}

StudentNames::StudentNames(const QSqlDatabase& master)
    : m_query(platform::prepareSql(master, QStringLiteral("SELECT gname FROM 学生マスター WHERE Gno = ?")))
{
}

std::optional<QString> StudentNames::find(const QString& number)
{
    platform::execPrepared(m_query, {number});
    std::optional<QString> name;
    if (m_query.next())
        name = platform::fieldText(m_query, common::col::gname);
    m_query.finish();
    return name;
}

QString StudentNames::nameOf(const QString& number) { return find(number).value_or(kMissingStudentName); }

} // namespace common
