/*
 * Each function builds a StatisticsUpdater on the attendance connection, runs a single update
 * through it and returns the notices it gathered instead of showing them.
 */
#include "AttendanceStatus.h"

#include "StatisticsUpdater.h"

namespace common {

QStringList UpdateAttendanceStatus(const QSqlDatabase& attendance, StatusUpdateMode mode, const QString& studentNo,
                                   const QString& subject, const QString& date, int period, QVariant& judgement)
{
    stats::StatisticsUpdater updater(attendance);
    updater.updateAttendanceStatus(mode, studentNo, subject, date, period, judgement);
    // The notices go back to the caller, which shows them once its unit of work has ended.
    return updater.takeNotices();
}

QStringList UpdateSubjectCounts(const QSqlDatabase& attendance, const QString& subject, const QString& date, int period)
{
    stats::StatisticsUpdater updater(attendance);
    updater.updateSubjectCounts(subject, date, period);
    return updater.takeNotices();
}

} // namespace common
