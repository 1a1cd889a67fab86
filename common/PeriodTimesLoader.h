#pragma once
#include "AppContext.h"

namespace common {

// Reads the one row of Periodlist into context.periods (a missing time reads 0:00:00). When the table has
// no row, shows "Periodlistがありません", leaves the times as they were and returns false.
bool LoadPeriodTimes(AppContext& context);

} // namespace common
