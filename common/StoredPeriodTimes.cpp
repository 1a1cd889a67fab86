/*
 * Reads the Periodlist row into optional times per period, keeping a column that holds no time
 * apart from 0:00:00. storedPeriodTime turns whatever type the driver hands over into a time, and
 * ReadStoredPeriodTimes applies it to each period's FHMn and THMn columns.
 */
#include "StoredPeriodTimes.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include <QDateTime>

namespace common {

std::optional<QTime> storedPeriodTime(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::QTime:
        return value.toTime().isValid() ? std::optional<QTime>(value.toTime()) : std::nullopt;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? std::optional<QTime>(value.toDateTime().time()) : std::nullopt;
    default:
        break;
    }
    QString text = value.toString().trimmed();
    // A date-time text ("1899-12-30 09:00:00" or ISO "…T09:00:00") carries the time after its date.
    const qsizetype split = std::max(text.lastIndexOf(QLatin1Char(' ')), text.lastIndexOf(QLatin1Char('T')));
    // A plain "9:00" has neither a space nor a "T", so it is parsed whole.
    if (split >= 0)
        text = text.mid(split + 1);
    return platform::values::parseTime(text);
}

std::optional<StoredPeriodTimes> ReadStoredPeriodTimes(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT * FROM Periodlist"));
    if (!query.next())
        return std::nullopt;
    StoredPeriodTimes times;
    for (int period = 1; period <= kMaxPeriods; ++period) {
        times.start[period] = storedPeriodTime(platform::field(query, QStringLiteral("FHM%1").arg(period)));
        times.end[period] = storedPeriodTime(platform::field(query, QStringLiteral("THM%1").arg(period)));
    }
    // Only the first row is read, and finish releases the statement at once.
    query.finish();
    return times;
}

} // namespace common
