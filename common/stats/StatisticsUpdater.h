#pragma once
#include "common/Judgement.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <optional>
#include <utility>

namespace common::stats {

// The incremental statistics update. Its statements are prepared once per connection, so
// UpdateAttendanceStatus and UpdateSubjectCounts, which make one object per call, cost no more than one
// object kept for a whole lesson. It never opens a transaction of its
// own: it runs inside the caller's unit of work. Keep the object no longer than the connection.
class StatisticsUpdater {
public:
    explicit StatisticsUpdater(QSqlDatabase attendance);

    // See UpdateAttendanceStatus.
    void updateAttendanceStatus(StatusUpdateMode mode, const QString& studentNo, const QString& subject,
                                const QString& date, int period, QVariant& judgement);
    // See UpdateSubjectCounts.
    void updateSubjectCounts(const QString& subject, const QString& date, int period);
    // What the updates so far have to tell the user, in order, taken out of the updater.
    QStringList takeNotices() { return std::exchange(m_notices, {}); }

private:
    // The day windows and summary rows; false when a message ended the update for this student.
    bool updateDayWindow(StatusUpdateMode mode, const QString& studentNo, const QString& subject,
                         const QDate& lessonDate, std::optional<int> judgement);
    void updateLessonTally(StatusUpdateMode mode, const QString& studentNo, const QString& subject,
                           const QString& dateText, int period, std::optional<int> judgement);
    void shiftWindows(int days, const QVariant& newStart);

    // A statement prepared once per connection (platform::cachedStatement) and run again with new values.
    QSqlQuery& run(const QString& sql, const QVariantList& values);

    QSqlDatabase m_db;
    QStringList m_notices;
};

} // namespace common::stats
