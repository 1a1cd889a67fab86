#pragma once
#include "StatisticsRows.h"
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <limits>
#include <optional>

// Rules of the incremental statistics update that hold whether it runs for one student (StatisticsUpdater)
// or for a whole lesson at once (LessonStatistics).
namespace common::stats {

// The judgement a caller passes: a code 0..4 as number or text, or nothing (Null, empty text). Throws
// platform::Failure for anything else.
std::optional<int> judgementCode(const QVariant& judgement);
// The lesson date "yy/mm/dd"; throws platform::Failure when it is not one.
QDate lessonDateOf(const QString& date);

// A day cell's code held as a plain number; kNoCode stands for an empty cell.
constexpr int kNoCode = std::numeric_limits<int>::min();
// Values as the update binds them: a Null that is a number's.
QVariant nullNumber();
QVariant numberOrNull(std::optional<int> value);
QVariant codeOrNull(int code);

// The day's counts of the summary rows 99990..99994 when a cell's judgement `old` gives way to `now`
// (either may be kNoCode); `old` is taken out only where the student had summary rows.
using DayCounts = std::array<int, kSummaryRowCount>;
void moveJudgement(DayCounts& counts, int old, int now, bool hadSummaryRows);

// Where a lesson goes in its subject's list of lessons.
enum class LessonPlace { Appended, Listed, Inserted };
struct LessonPlacement {
    int slot = 0; // 1..50; 0 when the lesson stays unlisted
    LessonPlace place = LessonPlace::Appended;
};
// The slot of lesson `key` in a list whose slot i (1-based) holds date(i) and period(i). Unlisted (slot 0)
// when fifty lessons are listed and all are earlier, or when inserting it would push the fiftieth out.
LessonPlacement placeLesson(const std::function<QVariant(int)>& date, const std::function<QVariant(int)>& period,
                            const QString& key);

// Moves every row of both window tables `days` days on, to start on newStart, in one statement per table
// (so all rows stay on one start); SGsur becomes "0".
void shiftWindowRows(const QSqlDatabase& attendance, int days, const QVariant& newStart);

} // namespace common::stats
