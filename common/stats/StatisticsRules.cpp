/*
 * Implements the statistics rules on top of the row helpers: checking a judgement code and a
 * lesson date, placing a lesson in its subject's list of fifty slots, placing a lesson day on the
 * 31-day window and shifting stored windows, and keeping the summary-row counts. The update counts
 * through countJudgement and moveJudgement, while the rebuild counts through countRebuiltCell. The
 * day-30 fill runs through mayFillAbsences, absenceFillDays and filledSummaryCell. Bad judgements
 * and dates throw platform::Failure; shiftWindowRows alone writes to the database, and the other
 * functions only compute values.
 */
#include "StatisticsRules.h"

#include "common/Judgement.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include "platform/Values.h"

#include <QStringList>

namespace common::stats {

std::optional<int> judgementCode(const QVariant& judgement)
{
    constexpr int kHighestCode = static_cast<int>(JudgementCode::LateAndLeftEarly);
    // Blank input means no judgement, and only then is nullopt returned.
    if (!judgement.isValid() || judgement.isNull() || judgement.toString().trimmed().isEmpty())
        return std::nullopt;
    const auto code = cellValue(judgement);
    // Anything that is not a whole number in 0..LateAndLeftEarly throws, such as "5", "x" or 2.5.
    if (!code || *code < 0 || *code > kHighestCode)
        throw platform::Failure(QStringLiteral("判定コードが正しくありません: %1").arg(judgement.toString()));
    return code;
}

QDate lessonDateOf(const QString& date)
{
    const auto parsed = platform::values::parseDate(date);
    if (!parsed)
        throw platform::Failure(QStringLiteral("授業日が正しくありません: %1").arg(date));
    return *parsed;
}

LessonPlacement placeLesson(const std::function<QVariant(int)>& date, const std::function<QVariant(int)>& period,
                            const QString& key)
{
    LessonPlacement found;
    // Scans in slot order and stops at the first slot that is empty, holds this key, or holds a
    // key that sorts after it; on a list kept in ascending key order this keeps the order. For the
    // keys "24/04/101" and "24/04/121", the key "24/04/111" is Inserted at slot 2.
    for (int i = 1; i <= kMaxLessonsPerSubject; ++i) {
        if (!isFilledSlot(date(i))) {
            found.place = LessonPlace::Appended;
        } else if (lessonKey(date(i).toString(), period(i)) == key) {
            found.place = LessonPlace::Listed;
        } else if (platform::values::compareText(key, lessonKey(date(i).toString(), period(i))) < 0) {
            found.place = LessonPlace::Inserted;
        } else {
            continue;
        }
        found.slot = i;
        break;
    }
    // Slot 0 here means all fifty slots are filled with keys that sort before this one.
    if (found.slot == 0)
        return found;
    // Inserting moves each later lesson down one slot, so a filled fiftieth slot would be pushed
    // out; the lesson is then left unlisted.
    if (found.place == LessonPlace::Inserted && isFilledSlot(date(kMaxLessonsPerSubject)))
        return {};
    return found;
}

void shiftWindowRows(const QSqlDatabase& attendance, int days, const QVariant& newStart)
{
    QStringList cells;
    for (int i = 1; i <= kStatusWindowDays; ++i) {
        // With days 2 this gives S1 = S3 … S29 = S31, and S30 and S31 become NULL; a days of 31 or
        // more empties every cell.
        const int from = i + days;
        cells << QStringLiteral("%1 = %2").arg(dayColumn(i),
                                               from <= kStatusWindowDays ? dayColumn(from) : QStringLiteral("NULL"));
    }
    const QString assignments = cells.join(QStringLiteral(", "));
    // With days above 0, each assignment reads a later column than any set before it, so it takes
    // the old value even where an engine applies assignments left to right. The subject table is
    // moved first and then the student table, each in its own statement.
    for (const QString& table : {kSubjectWindowTable, kStudentWindowTable})
        platform::runSql(attendance, QStringLiteral("UPDATE %1 SET Symd = ?, %2, SGsur = ?").arg(table, assignments),
                         {newStart, QStringLiteral("0")});
}

// A Null typed as int, so a bound parameter keeps a number's type.
QVariant nullNumber() { return QVariant(QMetaType::fromType<int>()); }
QVariant numberOrNull(std::optional<int> value) { return value ? QVariant(*value) : nullNumber(); }
QVariant codeOrNull(int code) { return code == kNoCode ? nullNumber() : QVariant(code); }

void countJudgement(DayCounts& counts, int code, int delta)
{
    constexpr int highest = static_cast<int>(JudgementCode::LateAndLeftEarly);
    constexpr int attendance = static_cast<int>(SummaryRow::AttendanceCount);
    // kNoCode and every other code outside 0..4 changes nothing.
    if (code < 0 || code > highest)
        return;
    // Clamped at 0, so taking out a judgement that was never counted leaves 0. For code 3 with
    // delta +1, counts[3] and counts[1] both grow; code 1 grows counts[1] only once, because its
    // own row is the attendance row.
    counts[code] = std::max(0, counts[code] + delta);
    if (code > attendance)
        counts[attendance] = std::max(0, counts[attendance] + delta);
}

void moveJudgement(DayCounts& counts, int old, int now, bool hadSummaryRows)
{
    // Without summary rows the old judgement was never counted, so only the new one is added.
    if (hadSummaryRows)
        countJudgement(counts, old, -1);
    countJudgement(counts, now, +1);
}

// Zero and negative counts give an empty cell.
std::optional<int> summaryCountCell(int count) { return count >= 1 ? std::optional<int>(count) : std::nullopt; }

std::optional<int> daySummaryCell(int absences, int attendances)
{
    const std::optional<DayStatus> status = dayStatusOf(absences, attendances);
    return status ? std::optional<int>(static_cast<int>(*status)) : std::nullopt;
}

DayStatus dayStatusWithAbsence(std::optional<DayStatus> before)
{
    // Builds counts that give the same status: one absence if the day had any, one attendance if
    // it had any, plus the new absence. AllPresent gives dayStatusOf(2, 1)… rather dayStatusOf(1,
    // 1), PartlyPresent, and no lesson gives dayStatusOf(1, 0), AllAbsent. Absences are at least
    // 1, so the dereference never meets nullopt.
    const bool absent = before == DayStatus::AllAbsent || before == DayStatus::PartlyPresent;
    const bool present = before == DayStatus::AllPresent || before == DayStatus::PartlyPresent;
    return *dayStatusOf((absent ? 1 : 0) + 1, present ? 1 : 0);
}

std::optional<int> countRebuiltCell(DayCounts& counts, std::optional<int> cell)
{
    const auto add = [&counts](SummaryRow row) { ++counts[static_cast<int>(row)]; };
    // An empty cell is written back as 0, the absence it now counts as.
    if (cell.value_or(0) == 0) {
        add(SummaryRow::AbsenceCount);
        return 0;
    }
    add(SummaryRow::AttendanceCount);
    // Code 4 counts on both the late row and the early-leave row; code 1, and any code above 4,
    // counts only as an attendance.
    if (*cell == static_cast<int>(JudgementCode::Late) || *cell == static_cast<int>(JudgementCode::LateAndLeftEarly))
        add(SummaryRow::LateCount);
    if (*cell == static_cast<int>(JudgementCode::LeftEarly) || *cell == static_cast<int>(JudgementCode::LateAndLeftEarly))
        add(SummaryRow::EarlyLeaveCount);
    return cell;
}

std::optional<QString> summaryRateText(const DayCells& absences, const DayCells& attendances)
{
    const int attended = sumOfCells(attendances);
    // The divisor is every lesson day counted: attendance cells summing to 20 and absence cells
    // summing to 5 give 100 × 20 ÷ 25.
    return attendanceRateText(attended, sumOfCells(absences) + attended);
}

bool isInTodaysWindow(const QDate& lessonDate, const QDate& today)
{
    // Inclusive at both ends: today and the 30 days before it.
    return lessonDate >= windowStartEndingOn(today) && lessonDate <= today;
}

WindowPlacement placeOnWindow(const StoredWindowStart& stored, const QDate& lessonDate, const QDate& today)
{
    const QDate currentStart = windowStartEndingOn(today);
    QDate start = currentStart;
    WindowPlacement placement;
    placement.startValue = windowStartText(currentStart);
    // Without stored rows, new rows start on today's window and nothing moves.
    if (stored.rowsExist) {
        if (!stored.date) {
            placement.shift = kStatusWindowDays; // a start that cannot be read places no cell: start afresh
        } else if (*stored.date < currentStart) {
            // With rows stored on 1 May and today's window starting on 4 May, the rows move 3 days
            // on.
            placement.shift = static_cast<int>(stored.date->daysTo(currentStart));
        } else {
            // A stored start on or after today's is kept, with its value as stored, so a lesson
            // dated before that start gets no day.
            start = *stored.date;
            placement.startValue = stored.value;
        }
    }
    placement.day = dayIndex(start, lessonDate);
    placement.hasDay = isDayInWindow(placement.day);
    return placement;
}

// Only day 30 qualifies, and only for a student who has no absence row.
bool mayFillAbsences(int day, bool hasAbsenceRow) { return day == kStatusWindowDays - 1 && !hasAbsenceRow; }

std::vector<int> absenceFillDays(int day, bool hasAbsenceRow, const DayCells& subjectCells, const DayCells& ownCells)
{
    std::vector<int> filled;
    if (!mayFillAbsences(day, hasAbsenceRow))
        return filled;
    // Starting from day 30 this looks at day 31 alone, which is filled when the subject cell holds
    // a value and the student's own cell is empty.
    for (int i = day + 1; i <= kStatusWindowDays; ++i)
        if (subjectCells[i - 1] && !ownCells[i - 1])
            filled.push_back(i);
    return filled;
}

std::optional<int> filledSummaryCell(int summaryIndex)
{
    // Index 0 is the absence row and 5 is the day summary; rows 1..4 stay empty.
    if (summaryIndex == static_cast<int>(SummaryRow::AbsenceCount))
        return 1;
    if (summaryIndex == static_cast<int>(SummaryRow::DaySummary))
        return static_cast<int>(DayStatus::AllAbsent);
    return std::nullopt;
}

} // namespace common::stats
