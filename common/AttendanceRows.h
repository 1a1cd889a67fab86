#pragma once
#include "LessonKey.h"
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

namespace common {

// One card's row of a lesson in 出席データ or 出席認証データ, its values as stored.
struct AttendanceRow {
    QString cardNo;         // Sgno; a null QString for NULL
    QVariant entry;         // Stime (Null and empty text are both kept as they are)
    QVariant exit;          // Etime
    QVariant judgement;     // Shantei, no value on rows outside every period
    QVariant judgementText; // ShanteiN
};

// The rows of the lesson in `table` by card and, for one card, in the order stored. Some rules depend on
// the order (a lesson that no student keeps leaves the list, and the next one puts it back at the end),
// and without one the engine would pick it with its plan: one engine reads them through the lesson's index,
// in card order, another reads small tables in the order on disk and larger ones through the index, as its
// statistics of the moment decide. Read through the engine's own client.
std::vector<AttendanceRow> readLessonRows(const QSqlDatabase& attendance, const QString& table,
                                          const LessonKey& lesson);

} // namespace common
