/*
 * Reads one lesson's rows of an attendance table through the engine's native client, sorted by
 * card and then by the engine's row-place column, so rows of one card keep their stored order.
 */
#include "AttendanceRows.h"
#include "platform/Database.h"
#include "platform/NativeStatements.h"

namespace common {

std::vector<AttendanceRow> readLessonRows(const QSqlDatabase& attendance, const QString& table,
                                          const LessonKey& lesson)
{
    // The second sort key comes from platform::rowPlaceColumn for this connection.
    const QString stored = platform::rowPlaceColumn(attendance);
    const QString sql = QStringLiteral("SELECT Sgno, Stime, Etime, Shantei, ShanteiN FROM %1 "
                                       "WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ? ORDER BY Sgno, %2")
                            .arg(table, stored);
    platform::NativeQuery query(attendance, sql, {lesson.date, lesson.period, lesson.subject});
    std::vector<AttendanceRow> rows;
    while (query.next())
        rows.push_back({query.text(0), query.value(1), query.value(2), query.value(3), query.value(4)});
    return rows;
}

} // namespace common
