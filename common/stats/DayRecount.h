#pragma once
#include <QSqlDatabase>
#include <QString>

namespace common {

// Rewrites one day of a student's summary rows ("99990" .. "99995") from his subject cells of that day,
// as if the day's judgements had been applied afresh: the day's counts, the day status, the attendance
// rate (empty when no lesson is left in the window to measure it on) and the run of days without
// attendance. For work that takes a lesson out of the statistics as a whole, where withdrawing would
// leave the lesson behind as an absence. Summary rows the student lacks are not added.
// dayIndex 1..31 of the stored window. Runs inside the caller's transaction.
void RecountStudentDay(const QSqlDatabase& attendance, const QString& studentNo, int dayIndex);

} // namespace common
