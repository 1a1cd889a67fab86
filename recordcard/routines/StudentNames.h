#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace recordcard {

// The name lists show for a number missing from 学生マスター.
inline const QString kMissingStudentName = QStringLiteral("＊＊　＊＊");
// Cards whose number starts so belong to teachers; the CSV files leave them out.
inline const QString kTeacherCardPrefix = QStringLiteral("99999");

inline bool isTeacherCard(const QString& number) { return number.startsWith(kTeacherCardPrefix); }

// Looks names up in 学生マスター with one prepared statement, for lists that need many.
class StudentNames {
public:
    explicit StudentNames(const QSqlDatabase& master);
    // gname (may be empty); kMissingStudentName when the number has no row.
    QString nameOf(const QString& number);

private:
    QSqlQuery m_query;
};

} // namespace recordcard
