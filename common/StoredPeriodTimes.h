#pragma once
#include "AppContext.h"
#include <QSqlDatabase>
#include <QTime>
#include <QVariant>
#include <array>
#include <optional>

namespace common {

// The period times as the one row of Periodlist holds them, with a missing time kept apart from 0:00:00:
// the editors show a time that was never entered as an empty box.
struct StoredPeriodTimes {
    std::array<std::optional<QTime>, kMaxPeriods + 1> start{}; // index = period number, 0 unused
    std::array<std::optional<QTime>, kMaxPeriods + 1> end{};
};

// A period column as a time of day. Engines and editors hand it over as a time, a date-time or a text;
// Null, an empty text or a text that is no time gives nothing.
std::optional<QTime> storedPeriodTime(const QVariant& value);

// The first row of Periodlist; nothing when the table has no row.
std::optional<StoredPeriodTimes> ReadStoredPeriodTimes(const QSqlDatabase& master);

} // namespace common
