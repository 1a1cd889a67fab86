/*
 * Adds one student to the manual lesson. lookUpStudent classifies a number against the student
 * master, and addStudentToLesson repeats that check. It then opens a transaction, locks the work
 * table, and refuses a student already listed or a table that holds another lesson. Otherwise it
 * inserts a present row, and any refusal message is shown after the transaction scope has closed.
 */
#include "StudentAddition.h"
#include "ManualAuthentication.h"
#include "common/StudentLookup.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"

namespace handroll {

StudentLookup lookUpStudent(const QSqlDatabase& master, const QString& studentNo)
{
    const std::optional<common::StudentRecord> student = common::lookupStudent(master, studentNo);
    if (!student)
        return {StudentCheck::Unknown, {}};
    if (student->isTeacher())
        return {StudentCheck::Teacher, {}};
    return {StudentCheck::Student, student->name};
}

AdditionOutcome addStudentToLesson(const QSqlDatabase& master, const QSqlDatabase& attendance,
                                   const QString& studentNo, const LessonKey& lesson)
{
    switch (lookUpStudent(master, studentNo).check) {
    case StudentCheck::Unknown:
        platform::showMessage(kUnknownStudentMessage);
        return AdditionOutcome::Unknown;
    case StudentCheck::Teacher:
        platform::showMessage(kTeacherRefusedMessage);
        return AdditionOutcome::Teacher;
    case StudentCheck::Student:
        break;
    }

    QString refusal;
    AdditionOutcome outcome = AdditionOutcome::Added;
    {
        platform::SqlTransaction work(attendance);
        platform::lockTableForWriting(attendance, kWorkTable);
        const std::vector<WorkRow> rows = readWorkRows(attendance);
        for (const WorkRow& row : rows) {
            // Tested first, so a listed student is reported as AlreadyListed even when the rows
            // name another lesson.
            if (row.studentNo == studentNo) {
                refusal = kAlreadyListedMessage;
                outcome = AdditionOutcome::AlreadyListed;
                break;
            }
        }
        if (outcome == AdditionOutcome::Added) {
            // An empty table passes this test, so the first added student decides the lesson of
            // the table.
            for (const WorkRow& row : rows) {
                if (!(row.lesson == lesson)) {
                    refusal = kLessonMismatchMessage.arg(describeLesson(row.lesson));
                    outcome = AdditionOutcome::LessonMismatch;
                    break;
                }
            }
        }
        if (outcome == AdditionOutcome::Added) {
            // The added row gets code 0 (present) and no times, the same as a seeded row.
            platform::runSql(attendance,
                             QStringLiteral("INSERT INTO 出席データ手動 (SGno, Sdate, Sjigen, Skamoku, Shantei) "
                                            "VALUES (?, ?, ?, ?, ?)"),
                             {studentNo, lesson.date, lesson.period, lesson.subject, 0});
            // Only the Added path commits; a refusal leaves the scope without having written
            // anything.
            work.commit();
        }
    }
    // Shown only after the transaction scope has closed, so the lock is not held while the box is
    // open.
    if (!refusal.isEmpty())
        platform::showMessage(refusal);
    return outcome;
}

} // namespace handroll
