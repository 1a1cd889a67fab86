#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace common {

// Rewrites one day of a student's summary rows ("99990" .. "99995") from his subject cells of that day,
// as if the day's judgements had been applied afresh: the day's counts, the day status, the attendance
// rate (empty when no lesson is left in the window to measure it on) and the run of days without
// attendance. For work that takes a lesson out of the statistics as a whole, where withdrawing would
// leave the lesson behind as an absence. Summary rows the student lacks are not added.
// dayIndex 1..31 of the stored window. Runs inside the caller's transaction.
void RecountStudentDay(const QSqlDatabase& attendance, const QString& studentNo, int dayIndex);

// The index (1..31) of the day on the window the subject's rows are on; nullopt for a day outside the 31
// days ending today, or one the stored window has no cell for.
std::optional<int> storedDayIndex(const QSqlDatabase& attendance, const QString& subject, const QDate& day);

// Sets every student's cell of the subject's lesson day (date "yy/mm/dd") to what the subject's
// authenticated rows of that day give him, once a judgement of that day has been taken back or changed:
// his judgement in the day's latest period that holds one, an absence when he is registered for the
// subject and the subject held a lesson that day, else nothing. An absence filled in for a student judged
// the day before (StatisticsRules' absenceFillDays) stays while the subject held a lesson that day, unless he
// is one of the cards whose judgements were taken back (takenBack). The subject's own cell says whether it
// held one. Each student with a cell that day, before or after, has his summary day recounted
// (RecountStudentDay), so that it counts what his cells hold. Only the 31 days ending today have cells;
// other dates change nothing. Runs inside the caller's transaction.
void ResetSubjectDay(const QSqlDatabase& attendance, const QString& subject, const QString& date,
                     const QStringList& takenBack = {});

} // namespace common
