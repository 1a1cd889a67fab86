/*
 * Authenticates the manual lesson. writeLesson works inside one transaction with the work table
 * locked. It checks the work rows against the lesson, adds missing registrations, updates
 * statistics and writes the authenticated rows, and empties the work table last.
 * authenticateManualLesson wraps it and gathers the statistics notices and the refusal text as
 * values. Every message box therefore opens only once writeLesson has left its transaction scope,
 * whether it committed, returned early or threw.
 */
#include "ManualAuthentication.h"
#include "common/ProgramLog.h"
#include "ManualJudgement.h"
#include "common/Judgement.h"
#include "common/stats/AttendanceStatus.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"

namespace handroll {

namespace {

using platform::runSql;

// An absent time binds as empty text: the new rows never hold Null times.
QVariant timeText(const QVariant& value)
{
    return value.isNull() || !value.isValid() ? QVariant(QStringLiteral("")) : value;
}

QVariant bindable(const QVariant& value)
{
    // An invalid value binds as a null QString-typed value, so the column receives Null rather
    // than an invalid variant.
    return value.isValid() ? value : QVariant(QMetaType::fromType<QString>());
}

// Refusals are told after the transaction has ended, so no other PC waits on the lock while the
// message box is open.
ManualAuthenticationOutcome writeLesson(const QSqlDatabase& attendance, const LessonKey& lesson, QString& refusal,
                                        QStringList& notices)
{
    // Every read and write below belongs to this transaction; each early return leaves the scope
    // without calling commit().
    platform::SqlTransaction work(attendance);
    // Another PC's seeding, addition or authentication waits until this one is through.
    platform::lockTableForWriting(attendance, kWorkTable);

    const std::vector<WorkRow> rows = readWorkRows(attendance);
    if (rows.empty()) {
        refusal = kNoWorkRowsMessage;
        return ManualAuthenticationOutcome::NoWorkRows;
    }
    // A single row naming another lesson refuses the whole table, e.g. rows of period 2 while the
    // fields say period 3.
    for (const WorkRow& row : rows) {
        if (!(row.lesson == lesson)) {
            refusal = kLessonMismatchMessage.arg(describeLesson(row.lesson));
            return ManualAuthenticationOutcome::LessonMismatch;
        }
    }
    // Checked even when work rows exist, so a lesson never gets a second set of authenticated
    // rows.
    if (platform::scalarSql(attendance,
                            QStringLiteral("SELECT COUNT(*) FROM 出席認証データ "
                                           "WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                            {lesson.date, lesson.period, lesson.subject})
            .toInt() > 0) {
        refusal = kLessonAuthenticatedMessage;
        return ManualAuthenticationOutcome::AlreadyAuthenticated;
    }

    // The three statements are prepared once and reused for every work row.
    QSqlQuery registered = platform::prepareSql(
        attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Gno = ? AND Kamoku = ?"));
    QSqlQuery addRegistration =
        platform::prepareSql(attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"));
    QSqlQuery addAttendance = platform::prepareSql(
        attendance, QStringLiteral("INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, "
                                   "ShanteiN) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const WorkRow& row : rows) {
        platform::execPrepared(registered, {row.studentNo, lesson.subject});
        const bool hasRegistration = registered.next() && registered.value(0).toInt() > 0;
        // finish() releases the count result so the same prepared query can run again for the next
        // student.
        registered.finish();
        if (!hasRegistration)
            platform::execPrepared(addRegistration, {row.studentNo, lesson.subject});

        // Work code 1 becomes JudgementCode::Absent and empty or "0" becomes Present; other codes
        // pass through with their own text.
        const AuthenticatedJudgement judgement = authenticatedJudgement(row.judgement, row.judgementText);
        QVariant code = judgement.code;
        // The statistics update runs before the authenticated row is inserted; its messages are
        // only collected while the transaction is open.
        notices << common::UpdateAttendanceStatus(attendance, common::StatusUpdateMode::ApplyJudgement, row.studentNo,
                                                  lesson.subject, lesson.date, lesson.period, code);
        platform::execPrepared(addAttendance,
                               {row.studentNo, lesson.date, lesson.period, lesson.subject, timeText(row.entry),
                                timeText(row.exit), bindable(judgement.code), bindable(judgement.text)});
    }
    // Emptied only after every row is written, inside the same transaction, so a failure keeps the
    // work rows.
    runSql(attendance, QStringLiteral("DELETE FROM 出席データ手動"));
    work.commit();
    return ManualAuthenticationOutcome::Completed;
}

} // namespace

ManualAuthenticationOutcome authenticateManualLesson(const QSqlDatabase& attendance, const LessonKey& lesson)
{
    // The statistics update's messages, told once the unit of work has ended, before how it ended.
    QStringList notices;
    platform::DeferredMessages told;
    try {
        QString refusal;
        const ManualAuthenticationOutcome outcome = writeLesson(attendance, lesson, refusal, notices);
        told.add(notices);
        told.show();
        if (!refusal.isEmpty())
            platform::showMessage(refusal);
        return outcome;
    } catch (const platform::Failure& failure) {
        // notices may already hold messages from the rows handled before the failure, and they are
        // still shown.
        told.add(notices);
        told.show();
        common::reportFailure(kAuthenticationFailedMessage + QLatin1Char('\n') + failure.message());
        return ManualAuthenticationOutcome::Failed;
    }
}

} // namespace handroll
