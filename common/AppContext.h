#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <array>

namespace common {

constexpr int kPeriodsPerDay = 6;
constexpr int kMaxPeriods = 14;

// Start and end time of each period, indexed by period number 1..14 (index 0 unused).
struct PeriodTimes {
    std::array<QTime, kMaxPeriods + 1> start{};
    std::array<QTime, kMaxPeriods + 1> end{};
    PeriodTimes()
    {
        start.fill(QTime(0, 0, 0));
        end.fill(QTime(0, 0, 0));
    }
};

// The program-wide state every program holds once: the two connection strings, the open connections,
// the period times and the period of the lesson being handled. Routines take it instead of globals.
struct AppContext {
    QString masterConnectionString;
    QString attendanceConnectionString;
    QSqlDatabase master;
    QSqlDatabase attendance;
    PeriodTimes periods;
    int currentPeriod = 0;
};

} // namespace common
