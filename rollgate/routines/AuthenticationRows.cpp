/*
 * Holds the small rules for merging a lesson's raw touches into stored rows: which values count as
 * empty, how times are ordered (by time of day, or as text when either side is not a time), which
 * of two times survives, and how a day-summary row changes when a student is counted absent.
 */
#include "AuthenticationRows.h"
#include "common/stats/StatisticsRows.h"
#include "common/stats/StatisticsRules.h"
#include "platform/Database.h"
#include "platform/Values.h"

namespace rollgate::authrows {

bool isEmpty(const QVariant& value)
{
    // Whitespace-only text counts as empty, so a blank stored time never wins over a raw one.
    return !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
}

QVariant asBound(const QVariant& value)
{
    // Only an invalid QVariant is replaced, by a null QString-typed one; a valid value, null or
    // not, passes through unchanged.
    if (!value.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return value;
}

int compareTimes(const QVariant& a, const QVariant& b)
{
    const auto ta = platform::values::parseTime(a.toString());
    const auto tb = platform::values::parseTime(b.toString());
    // Only when both sides parse; for example 9:05:00 against 10:00:00 compares as times and gives
    // -1.
    if (ta && tb)
        return *ta < *tb ? -1 : (*tb < *ta ? 1 : 0);
    return platform::values::compareText(a.toString(), b.toString());
}

QVariant pickTime(const QVariant& stored, const QVariant& raw, bool later)
{
    // When both are empty, the stored value is returned, keeping its kind of nothing.
    if (isEmpty(stored))
        return isEmpty(raw) ? stored : raw;
    if (isEmpty(raw))
        return stored;
    const int order = compareTimes(raw, stored);
    return (later ? order > 0 : order < 0) ? raw : stored;
}

QVariant mergedExit(bool exists, const QVariant& storedExit, const QVariant& rawExit)
{
    // A student without a stored row gets the stored exit back, never the raw one.
    if (!exists)
        return storedExit;
    if (isEmpty(storedExit))
        return rawExit;
    if (!isEmpty(rawExit) && compareTimes(rawExit, storedExit) > 0)
        return rawExit;
    return storedExit;
}

std::optional<int> lessonDayInWindow(const QVariant& windowStart, const QString& date)
{
    const auto start = common::stats::windowStartDate(windowStart);
    const auto lessonDate = platform::values::parseDate(date);
    if (!start || !lessonDate)
        return std::nullopt;
    const int day = common::stats::dayIndex(*start, *lessonDate);
    if (!common::stats::isDayInWindow(day))
        return std::nullopt;
    return day;
}

AbsentDay absentDaySummary(QVariantList cells, int day)
{
    namespace stats = common::stats;
    // day is 1-based, so day 1 is cells[0]; the caller must pass a day that lies inside the list.
    QVariant& today = cells[day - 1];
    const std::optional<int> stored = stats::cellValue(today);
    if (isEmpty(today)) {
        today = static_cast<int>(stats::dayStatusWithAbsence(std::nullopt));
    } else if (stored && *stored >= 0 && *stored <= static_cast<int>(stats::DayStatus::AllPresent)) {
        // A status the absence leaves as it is keeps its stored value; a cell that holds none is kept too.
        const int now = static_cast<int>(stats::dayStatusWithAbsence(static_cast<stats::DayStatus>(*stored)));
        if (now != *stored)
            today = now;
    }
    // Built after today's cell has changed, so today's absence counts in the run.
    stats::DayCells dayCells;
    for (int i = 0; i < stats::kStatusWindowDays; ++i)
        dayCells[i] = stats::cellValue(cells[i]);
    return {today, stats::trailingDaysWithoutAttendance(dayCells)};
}

} // namespace rollgate::authrows
