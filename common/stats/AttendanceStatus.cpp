#include "AttendanceStatus.h"

#include "StatisticsUpdater.h"

namespace common {

void UpdateAttendanceStatus(const QSqlDatabase& attendance, StatusUpdateMode mode, const QString& studentNo,
                            const QString& subject, const QString& date, int period, QVariant& judgement)
{
    stats::StatisticsUpdater(attendance).updateAttendanceStatus(mode, studentNo, subject, date, period, judgement);
}

void UpdateSubjectCounts(const QSqlDatabase& attendance, const QString& subject, const QString& date, int period)
{
    stats::StatisticsUpdater(attendance).updateSubjectCounts(subject, date, period);
}

} // namespace common
