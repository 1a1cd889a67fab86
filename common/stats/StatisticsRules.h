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
#include <vector>

// Rules of the statistics that every path follows: the incremental update for one student
// (StatisticsUpdater, the reference), for a whole lesson at once (LessonStatistics), the day recount
// (DayRecount) and the rebuild.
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

// The day's counts of the summary rows 99990..99994 (index 5 unused).
using DayCounts = std::array<int, kSummaryRowCount>;
// Counts one judgement into the day's counts (delta +1) or takes it out (-1, never below 0): a code 0..4
// counts on its own row, and 2..4 on the attendance row as well; anything else counts nowhere.
void countJudgement(DayCounts& counts, int code, int delta = 1);
// The counts when a cell's judgement `old` gives way to `now` (either may be kNoCode); `old` is taken out
// only where the student had summary rows.
void moveJudgement(DayCounts& counts, int old, int now, bool hadSummaryRows);

// The cell of a count row (99990..99994) for a day with this count: empty for none.
std::optional<int> summaryCountCell(int count);
// The cell of the day summary row (99995) for the day's absences and attendances: empty without a lesson.
std::optional<int> daySummaryCell(int absences, int attendances);
// The day status once one more absence counts on a day that stood at `before` (nullopt: no lesson yet), as
// dayStatusOf gives it: no lesson becomes all absent, all present becomes partly present.
DayStatus dayStatusWithAbsence(std::optional<DayStatus> before);
// SGsur of the day summary row from the student's absence and attendance rows (99990, 99991): days
// attended out of all lesson days counted; nullopt when there are none (the stored rate then stays).
std::optional<QString> summaryRateText(const DayCells& absences, const DayCells& attendances);

// ---- The rebuild's own counts ------------------------------------------------------------------------

// Where the rebuild's summary rows differ from the update's (countJudgement). On a day its subject had a
// lesson, a subject cell that is empty or 0 is an absence and is written back as 0; anything else is an
// attendance. 2 and 4 count as late (99992), 3 and 4 as left early (99993), and nothing counts on 99994,
// which stays empty. Returns the cell as the rebuild writes it back.
std::optional<int> countRebuiltCell(DayCounts& counts, std::optional<int> cell);

// ---- The day window a lesson is placed on ----------------------------------------------------------

// Only the 31 days ending today have a day window: other lessons change the tallies alone.
bool isInTodaysWindow(const QDate& lessonDate, const QDate& today);

// Where a lesson of the 31 days ending today goes in the day windows. The window the tables are on is
// normally today's; a rebuild for a later day leaves a later one, which is kept (cells are placed on it)
// until today catches up, so that no stored day is lost. Stored rows on an earlier window, or on a start
// that cannot be read, move on first.
struct WindowPlacement {
    bool hasDay = false; // the lesson's day lies in the window
    int day = 0;         // its index 1..31
    QVariant startValue; // Symd for new rows
    int shift = 0;       // days the stored rows move on before anything is placed (shiftWindowRows)
};
WindowPlacement placeOnWindow(const StoredWindowStart& stored, const QDate& lessonDate, const QDate& today);

// ---- Absences filled in on day 30 -----------------------------------------------------------------

// A student new to the summary rows (no absence row yet) judged on day 30: on the days after it where his
// subject had a lesson and his own cell is empty, the cell becomes 0 and counts as his absence on the new
// summary rows (filledSummaryCell). The days so filled; none on any other day or for a student with rows.
std::vector<int> absenceFillDays(int day, bool hasAbsenceRow, const DayCells& subjectCells,
                                 const DayCells& ownCells);
// Whether absenceFillDays can fill anything: only then are the student's own cells needed.
bool mayFillAbsences(int day, bool hasAbsenceRow);
// What a new summary row holds on a filled day: one absence, a day all absent; the other rows nothing.
std::optional<int> filledSummaryCell(int summaryIndex);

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
