#pragma once
#include "LessonAuthentication.h"
#include "common/AppContext.h"
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

// What the authentication screen 出席認証 does with one lesson's raw rows, apart from authenticating.
namespace rollgate {

inline const QString kUnknownSubject = QStringLiteral("＊＊＊＊＊＊");

// How a listed row is painted over its band colour.
enum class TouchRowState {
    Plain,       // band colour
    UnknownCard, // red: the card is not in 学生マスター
    Teacher,     // green: gakunen "99"
    Flagged,     // yellow: late, left early, both, or absent
};

struct TouchListRow {
    QString cardNo;
    QString name;          // gname, or ＊＊　＊＊
    QString entryTime;     // Stime as stored
    QString exitTime;      // Etime, empty when none
    QString judgementText; // ShanteiN; empty for a teacher
    TouchRowState state = TouchRowState::Plain;
};

struct LessonTouches {
    // Taken from the first listed row.
    QString date;
    int period = 0;
    QString subject;
    QString subjectItem; // "code-name", or ＊＊＊＊＊＊ when the code is not in Subjlist
    bool timeless = false; // the first row has no entry time
    std::vector<TouchListRow> rows;
    int students = 0; // the rows listed less teachers' cards and teachers: what 人数 shows
};

enum class TouchOrder { ByCardNo, ByEntryTime };

// The raw rows of one lesson; nullopt when it has none.
std::optional<LessonTouches> ListLessonTouches(const common::AppContext& context, const LessonKey& lesson,
                                               TouchOrder order);

// The name of a subject; nullopt when Subjlist lacks the code.
std::optional<QString> SubjectName(const QSqlDatabase& master, const QString& code);

enum class LimitCheck { Valid, NotMinutes, TooLarge };
// The lateness limit box: whole minutes from 0 to 59.
LimitCheck CheckLatenessLimit(const QString& text, int* minutes = nullptr);
inline const QString kLimitNotMinutes = QStringLiteral("遅刻限度を分で入力してください");
inline const QString kLimitTooLarge = QStringLiteral("遅刻限度にも限度があります");

// Stores the limit under the LatenessLimit slot and re-judges every subject of the date and period, taking
// the late start time from lateStartText when it holds one. A lesson outside every period (0) is not
// re-judged.
void ChangeLatenessLimit(common::AppContext& context, const QString& date, int period, int minutes,
                         const QString& lateStartText);

// The late start time box: a time of day other than 0:00:00.
std::optional<QTime> ParseLateStart(const QString& text);

// 遅時変更: re-judges every raw row of the date and period, whatever its subject, against the late start
// time and the limit (period start + limitMinutes). Rows left early or without a judgement stay.
// Returns the number of rows of the date and period.
int RejudgeWithLateStart(common::AppContext& context, const QString& date, int period, const QTime& lateStart,
                         int limitMinutes);

// 削除: every raw row of the date and period, all subjects, in one statement.
void DeletePeriodTouches(common::AppContext& context, const QString& date, int period);

} // namespace rollgate
