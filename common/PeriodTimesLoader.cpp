#include "PeriodTimesLoader.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Values.h"
#include <QDateTime>

namespace common {

namespace {

// A period column as a time of day. Engines and editors hand it over as a time, a date-time or a text;
// anything empty or not a time counts as 00:00:00, like a period whose times were never entered.
QTime periodTime(const QVariant& value)
{
    if (value.isNull())
        return QTime(0, 0, 0);
    switch (value.metaType().id()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QDateTime:
        return value.toDateTime().time();
    default:
        break;
    }
    QString text = value.toString().trimmed();
    // A date-time text ("1899-12-30 09:00:00" or ISO "…T09:00:00") carries the time after its date.
    const qsizetype split = std::max(text.lastIndexOf(QLatin1Char(' ')), text.lastIndexOf(QLatin1Char('T')));
    if (split >= 0)
        text = text.mid(split + 1);
    return platform::values::parseTime(text).value_or(QTime(0, 0, 0));
}

} // namespace

bool LoadPeriodTimes(AppContext& context)
{
    QSqlQuery query = platform::runSql(context.master, QStringLiteral("SELECT * FROM Periodlist"));
    if (!query.next()) {
        platform::showMessage(QStringLiteral("Periodlistがありません"));
        return false;
    }
    PeriodTimes times;
    for (int period = 1; period <= kMaxPeriods; ++period) {
        times.start[period] = periodTime(platform::field(query, QStringLiteral("FHM%1").arg(period)));
        times.end[period] = periodTime(platform::field(query, QStringLiteral("THM%1").arg(period)));
    }
    query.finish();
    context.periods = times;
    return true;
}

} // namespace common
