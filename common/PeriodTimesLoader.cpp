#include "PeriodTimesLoader.h"
#include "StoredPeriodTimes.h"
#include "platform/Dialogs.h"

namespace common {

bool LoadPeriodTimes(AppContext& context)
{
    const std::optional<StoredPeriodTimes> stored = ReadStoredPeriodTimes(context.master);
    if (!stored) {
        platform::showMessage(QStringLiteral("Periodlistがありません"));
        return false;
    }
    // A time that is missing or not a time counts as 00:00:00, like a period whose times were never entered.
    PeriodTimes times;
    for (int period = 1; period <= kMaxPeriods; ++period) {
        times.start[period] = stored->start[period].value_or(QTime(0, 0, 0));
        times.end[period] = stored->end[period].value_or(QTime(0, 0, 0));
    }
    context.periods = times;
    return true;
}

} // namespace common
