#pragma once
#include "common/AppContext.h"
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

// The twelve time boxes of Periodlist: start and end of periods 1 to 6, each "hh:mm" or empty.
namespace periodlist {

constexpr int kPeriods = common::kPeriodsPerDay;

struct PeriodBoxes {
    std::array<QString, kPeriods> start; // index 0 = period 1
    std::array<QString, kPeriods> end;
};

// The boxes as the stored row fills them: "hh:mm" (seconds not shown), empty for a missing time; all
// empty when the table has no row.
PeriodBoxes LoadPeriodBoxes(const QSqlDatabase& master);

// A typed text as a box shows it: "hh:mm" when it is a time of day ("h:mm", "h:mm:ss") or a date with a
// time; seconds and the date are dropped. Nothing when it is no time.
std::optional<QString> boxTime(const QString& typed);

struct BadBox {
    int period = 0; // 1..6
    bool start = true;
    QString message; // names the period
};
// The first box (in tab order) that cannot be stored: a text that is neither empty nor a time; then an end
// not after its own start, or after the start of the next period that has one (a touch is placed in a
// period by the end times, so the periods must follow one another without overlapping).
std::optional<BadBox> findBadBox(const PeriodBoxes& boxes);

// The save: FHM1..6 and THM1..6 of the row (added when missing) from the boxes, an empty box as Null;
// the other periods are not touched. Refuses what findBadBox finds before anything is stored (Failure
// with its message). One transaction. Gives back the boxes as stored.
PeriodBoxes SavePeriodTimes(const QSqlDatabase& master, const PeriodBoxes& boxes);

} // namespace periodlist
