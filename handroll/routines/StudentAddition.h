#pragma once
#include "ManualWorkTable.h"
#include <QSqlDatabase>
#include <QString>

// The addition dialog's work: one student not registered for the subject joins the manual lesson.
namespace handroll {

inline const QString kUnknownStudentMessage = QStringLiteral("学生マスターに未登録です。");
inline const QString kTeacherRefusedMessage = QStringLiteral("先生は登録できません");
inline const QString kAlreadyListedMessage = QStringLiteral("出席データは存在します");

enum class StudentCheck { Student, Unknown, Teacher };

struct StudentLookup {
    StudentCheck check = StudentCheck::Unknown;
    QString name; // gname of a student
};

// Looks the number up in 学生マスター; a teacher (gakunen "99") cannot join a lesson.
StudentLookup lookUpStudent(const QSqlDatabase& master, const QString& studentNo);

enum class AdditionOutcome {
    Added,
    Unknown,        // "学生マスターに未登録です。"
    Teacher,        // "先生は登録できません"
    AlreadyListed,  // "出席データは存在します"
    LessonMismatch, // the work rows hold another lesson
};

// OK of the dialog: the number is looked up again (a number edited after its lookup cannot slip a teacher
// or an unknown card in), then the row is added as present under the lesson, unless the student already
// has a work row or the work rows belong to another lesson. Messages through platform::dialogs().
AdditionOutcome addStudentToLesson(const QSqlDatabase& master, const QSqlDatabase& attendance,
                                   const QString& studentNo, const LessonKey& lesson);

} // namespace handroll
