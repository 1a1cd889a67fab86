#pragma once
#include "AppContext.h"
#include "Judgement.h"
#include <optional>

namespace common {

// Records one time typed for an authenticated row into 出席認証データ: finds the card's row of the lesson or
// adds it, places the time as entry or exit time, judges the row again against the period's start and
// stores it. Returns the row's judgement code afterwards (the caller hands it to the statistics update);
// nullopt when the row holds none (a new row of a lesson outside every period).
//
// date: any accepted date text, stored and looked up as "yy/mm/dd"; time: a time of day, compared and
// stored as "hh:mm:ss"; period 0..14 (0 outside every period: times are placed, nothing is judged).
// Throws platform::Failure before anything is read or written when the date, the time or the period is
// not valid, and lets database failures through. Runs inside the caller's transaction and opens none.
//
// Unlike RecordTouch on the raw rows, only a time strictly before the period start is an entry
// candidate (the start itself is an exit), and a midnight time that reaches the exit step of a row
// without exit time leaves the exit time empty.
std::optional<int> RecordAuthenticatedTouch(const AppContext& context, const QString& cardNo, const QString& date,
                                            const QString& time, TouchMode mode, int period, const QString& subject);

} // namespace common
