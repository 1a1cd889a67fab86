#pragma once
#include "common/LessonKey.h"
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// The work table 出席データ手動: the one manual lesson of the installation, kept until it is authenticated
// or cleared, and resumed at the next start.
//
// Several staff PCs may run handroll on one shared database. Every step that reads the work table and
// writes by what it read (seeding, adding a student, authenticating) is one transaction that first takes
// the table for writing (platform::lockTableForWriting), so two PCs cannot both seed an empty table or
// add to and authenticate one lesson at the same time; a judgement click changes only the row of the
// lesson that the grid lists.
namespace handroll {

inline const QString kWorkTable = QStringLiteral("出席データ手動");

using common::LessonKey;

// "26/06/15 2時限 KA", for messages that name a lesson.
QString describeLesson(const LessonKey& lesson);

struct WorkRow {
    QString studentNo;
    LessonKey lesson; // the row's own Sdate, Sjigen and Skamoku
    QVariant entry;   // Stime
    QVariant exit;    // Etime
    QVariant judgement;     // Shantei, a ManualJudgementCode
    QVariant judgementText; // ShanteiN
};

// Every work row, by student number (a stable order on both engines, also after clicks).
std::vector<WorkRow> readWorkRows(const QSqlDatabase& attendance);

// The lesson the work rows name when they all name one; nullopt for an empty table.
// `mixed` is set when the rows name more than one lesson.
std::optional<LessonKey> workLesson(const std::vector<WorkRow>& rows, bool* mixed = nullptr);

inline const QString kAlreadyAuthenticatedMessage = QStringLiteral("認証データがすでにあります");
inline const QString kNoRegistrationMessage = QStringLiteral("履修マスターに登録がありません");
// The lesson of the work rows, for the message that keeps them.
inline const QString kOtherLessonKeptMessage =
    QStringLiteral("入力中の別の授業（%1）のデータはそのまま残しています");

enum class SeedOutcome {
    Seeded,               // one row per registered student
    KeptExisting,         // the table already held rows: nothing seeded
    AuthenticatedCleared, // the lesson is authenticated: its leftover work rows were deleted
    AuthenticatedKept,    // the lesson is authenticated, the table holds another lesson: left as it is
    NoRegistrations,      // empty table and no registration of the subject
};

// dataset's database steps: refuses an authenticated lesson, seeds only an empty table, one row per
// registered student (a student registered twice gets one row). Messages through platform::dialogs().
SeedOutcome seedManualLesson(const QSqlDatabase& attendance, const LessonKey& lesson);

// A grid row of the manual entry window.
struct ManualGridRow {
    QString studentNo;
    QString name; // "＊＊　＊＊" when the student master lacks the number
    QString kana; // "**********" likewise
    QString entry;
    QString exit;
    QString code; // Shantei as text
    QString text; // ShanteiN
    LessonKey lesson;
};
inline const QString kMissingKana = QStringLiteral("**********");

std::vector<ManualGridRow> listManualLesson(const QSqlDatabase& master, const QSqlDatabase& attendance);

// Stores a clicked judgement into the student's row of the listed lesson; false when there is none.
bool storeManualJudgement(const QSqlDatabase& attendance, const LessonKey& lesson, const QString& studentNo,
                          const QString& code, const QString& text);

// Number of registrations of the subject (a subject without any shows "0" in the count box).
int registrationCount(const QSqlDatabase& attendance, const QString& subject);

// Deletes every work row.
void clearManualLesson(const QSqlDatabase& attendance);

} // namespace handroll
