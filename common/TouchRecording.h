#pragma once
#include "AppContext.h"
#include "Judgement.h"

namespace common {

// Inserts or updates the raw row of one card, date, period and subject for one time and judges it.
// date "yy/mm/dd", time "hh:mm:ss" (other accepted date and time forms are stored in those forms).
// Sets context.currentPeriod. Throws platform::Failure with a message the caller can show when the date,
// the time or the period (0..6) is not valid; nothing is then read or written. Runs inside the caller's
// transaction and opens none of its own.
void RecordTouch(AppContext& context, const QString& cardNo, const QString& date, const QString& time,
                 TouchMode mode, int period, const QString& subject);

} // namespace common
