#pragma once
#include "ManualWorkTable.h"
#include <QSqlDatabase>

namespace handroll {

inline const QString kNoWorkRowsMessage = QStringLiteral("データがありません ");
inline const QString kLessonAuthenticatedMessage = QStringLiteral("認証データがすでに登録されています。");
// The lesson of the work rows, for the refusal when the fields name another one.
inline const QString kLessonMismatchMessage =
    QStringLiteral("入力中のデータは別の授業（%1）のものです。科目・日付・時限を確認してください。");
inline const QString kAuthenticationFailedMessage =
    QStringLiteral("認証できませんでした。データは認証前のままです。");

enum class ManualAuthenticationOutcome {
    Completed,            // authenticated rows stored, statistics updated, work table emptied
    NoWorkRows,           // "データがありません "
    LessonMismatch,       // the work rows name another lesson than the fields
    AlreadyAuthenticated, // the lesson has authenticated rows: nothing written, work rows kept
    Failed,               // a statement failed: everything rolled back, the user told
};

// Turns the work rows into authenticated rows of the lesson: a registration for every student without
// one, the statistics update per student, then the work table emptied. One transaction on the attendance
// database: a failure midway leaves every table as it was and the lesson can be authenticated again.
// Messages through platform::dialogs().
ManualAuthenticationOutcome authenticateManualLesson(const QSqlDatabase& attendance, const LessonKey& lesson);

} // namespace handroll
