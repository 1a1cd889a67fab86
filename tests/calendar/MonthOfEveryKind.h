#pragma once
#include "platform/Database.h"
#include <QDate>

// September 2026 stored whole, one row per day with its right weekday: the 1st 特殊 (3), the 2nd, 3rd and
// 4th 模試 (7, Null, 2), every other day 休日 on a weekend and 登校 on a weekday.
inline void storeMonthOfEveryKind(const QSqlDatabase& master)
{
    const QVariant kinds[] = {3, 7, QVariant(QMetaType::fromType<int>()), 2};
    for (QDate day(2026, 9, 1); day.month() == 9; day = day.addDays(1)) {
        const int weekday = day.dayOfWeek() % 7 + 1;
        const QVariant kind = day.day() <= 4 ? kinds[day.day() - 1] : QVariant(weekday == 1 || weekday == 7 ? 0 : 1);
        platform::runSql(master, QStringLiteral("INSERT INTO カレンダー (ymd, YOUBI, KADO) VALUES (?, ?, ?)"),
                         {day.toString(QStringLiteral("yyyy/MM/dd")), weekday, kind});
    }
}
