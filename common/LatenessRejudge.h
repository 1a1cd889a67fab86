#pragma once
#include "AppContext.h"

namespace common {

// Re-judges the raw rows of every subject of one date and period against the lateness limit
// (period start + limitMinutes). lateStartText is the late-start time typed on the authentication screen;
// when it is empty, "0:00:00" or not a time, the period's start is used.
void RejudgeLateness(AppContext& context, const QString& date, int period, int limitMinutes,
                     const QString& lateStartText = {});

} // namespace common
