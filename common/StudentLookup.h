#pragma once
#include "Judgement.h"
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// A student (or teacher card holder) looked up by number in 学生マスター.
namespace common {

struct StudentRecord {
    QString name;  // gname; empty when the row holds none
    QString grade; // gakunen as stored
    bool isTeacher() const { return isTeacherGrade(grade); }
};

// The first row of the number; nullopt when there is none. The statement is prepared once per connection,
// so callers may run it for every row of a lesson. Throws platform::Failure when the query cannot run.
std::optional<StudentRecord> lookupStudent(const QSqlDatabase& master, const QString& studentNo);

// Every number's record in one read, for a table of many students: what lookupStudent answers for each
// number. A row without a number answers no look-up.
QHash<QString, StudentRecord> lookupAllStudents(const QSqlDatabase& master);

} // namespace common
