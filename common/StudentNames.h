#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Names for lists, through the one student look-up (StudentLookup).
namespace common {

// The name lists show for a number missing from 学生マスター.
inline const QString kMissingStudentName = QStringLiteral("＊＊　＊＊");

// gname of the number's 学生マスター row (may be empty); nullopt when it has no row.
std::optional<QString> findStudentName(const QSqlDatabase& master, const QString& number);

// Names for a list that needs many, one look-up each.
class StudentNames {
public:
    explicit StudentNames(const QSqlDatabase& master);
    // gname (may be empty); nullopt when the number has no row.
    std::optional<QString> find(const QString& number);
    // gname (may be empty); kMissingStudentName when the number has no row.
    QString nameOf(const QString& number);

private:
    QSqlDatabase m_master;
};

} // namespace common
