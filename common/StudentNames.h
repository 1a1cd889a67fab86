#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace common {

// The name lists show for a number missing from 学生マスター.
inline const QString kMissingStudentName = QStringLiteral("＊＊　＊＊");

// gname of the number's 学生マスター row (may be empty); nullopt when it has no row. For a single look-up.
std::optional<QString> findStudentName(const QSqlDatabase& master, const QString& number);

// Looks names up in 学生マスター with one prepared statement, for lists that need many.
class StudentNames {
public:
    explicit StudentNames(const QSqlDatabase& master);
    // gname (may be empty); nullopt when the number has no row.
    std::optional<QString> find(const QString& number);
    // gname (may be empty); kMissingStudentName when the number has no row.
    QString nameOf(const QString& number);

private:
    QSqlQuery m_query;
};

} // namespace common
