#pragma once
#include "Judgement.h"
#include <QSqlDatabase>
#include <QString>
#include <optional>

// A student (or teacher card holder) looked up by number in 学生マスター.
namespace common {

struct StudentRecord {
    QString name;  // gname; empty when the row holds none
    QString grade; // gakunen, trimmed
    bool isTeacher() const { return grade == kTeacherGrade; }
};

// The first row of the number; nullopt when there is none. The statement is prepared once per connection,
// so callers may run it for every row of a lesson. Throws platform::Failure when the query cannot run.
std::optional<StudentRecord> lookupStudent(const QSqlDatabase& master, const QString& studentNo);

} // namespace common
