/*
 * Reads the attendance window's start date and derives the 31 day labels of the window from it,
 * using one for each day. The grid's two header rows and the CSV header each take their own form
 * of these labels.
 */
#include "WindowDays.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"

namespace pupilroll {

using common::stats::kStatusWindowDays;

std::optional<QDate> readWindowStart(const QSqlDatabase& attendance)
{
    // Every row of the table is on one start; a row the rebuild left without one says nothing.
    const QVariant symd = platform::scalarSql(
        attendance,
        QStringLiteral("SELECT Symd FROM 出欠状況科目ファイル WHERE Symd IS NOT NULL AND Symd <> '' LIMIT 1"));
    // An invalid variant means the query matched no row.
    if (!symd.isValid())
        return std::nullopt;
    return common::stats::windowStartDate(symd);
}

QStringList monthLabels(const QDate& windowStart)
{
    QStringList labels;
    for (int d = 0; d < kStatusWindowDays; ++d) {
        const QDate day = windowStart.addDays(d);
        // Example: a start of 3/20 reaches 4/1 at d = 12, so that label is "4". Every other label
        // of that window is empty.
        labels << (day.day() == 1 ? QString::number(day.month()) : QString());
    }
    return labels;
}

QStringList dayLabels(const QDate& windowStart)
{
    QStringList labels;
    for (int d = 0; d < kStatusWindowDays; ++d)
        labels << QString::number(windowStart.addDays(d).day());
    return labels;
}

QStringList csvDateLabels(const QDate& windowStart)
{
    QStringList labels;
    for (int d = 0; d < kStatusWindowDays; ++d) {
        const QDate day = windowStart.addDays(d);
        // arg() adds no padding, so April 1 becomes "4/1".
        labels << QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
    }
    return labels;
}

} // namespace pupilroll
