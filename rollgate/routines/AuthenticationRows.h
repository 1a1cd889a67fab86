#pragma once
#include "LessonAuthentication.h"
#include "common/AttendanceRows.h"
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// The rules for merging the raw rows of a lesson into stored authenticated rows, shared by the set-wise
// authentication and the row-by-row one; both read the raw rows with common::readLessonRows.
namespace rollgate::authrows {

using RawRow = common::AttendanceRow;

bool isEmpty(const QVariant& value);
// An empty QVariant binds as NULL on both engines; keep the stored kind of "nothing" otherwise.
QVariant asBound(const QVariant& value);
// -1, 0 or 1 by time of day; texts that are not times compare as texts.
int compareTimes(const QVariant& a, const QVariant& b);
// The earlier (or later) of two times; an empty one takes no part.
QVariant pickTime(const QVariant& stored, const QVariant& raw, bool later);
// A student's stored row keeps its entry; only a later exit time is taken over.
QVariant mergedExit(bool exists, const QVariant& storedExit, const QVariant& rawExit);

// The day (1..31) of the lesson dated `date` in the window that starts on `windowStart` (a stored Symd);
// nullopt when either cannot be read or the lesson lies outside the window: then nobody is counted absent.
std::optional<int> lessonDayInWindow(const QVariant& windowStart, const QString& date);

// A registered student counted absent on day `day` (1..31) of his day-summary row, whose cells S1..S31 are
// given (all empty for a row not there yet): the day's cell becomes 0 where it was empty and 1 where it said
// all present; the run of days without attendance follows from the changed cells.
struct AbsentDay {
    QVariant today;
    int run = 0;
};
AbsentDay absentDaySummary(QVariantList cells, int day);

} // namespace rollgate::authrows
