#pragma once
#include "AppContext.h"

namespace common {

// Re-judges the raw rows of every subject of one date and period against the lateness limit
// (period start + limitMinutes). lateStartText is the late-start time typed on the authentication screen;
// when it is empty, "0:00:00" or not a time, the period's start is used. Rows whose entry time is no time of
// day, and rows of code 3 or without a judgement, are left as they are. All or nothing: part of the caller's
// transaction when one is open, otherwise its own. Throws platform::Failure, changing nothing, for a limit
// outside 0..59, a period outside 1..6 or a date that is not a date.
void RejudgeLateness(AppContext& context, const QString& date, int period, int limitMinutes,
                     const QString& lateStartText = {});

} // namespace common
