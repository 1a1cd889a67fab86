#pragma once
#include "LessonAuthentication.h"
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

// The raw rows of a lesson and the rules for merging them into stored authenticated rows, shared by the
// set-wise authentication and the row-by-row one.
namespace rollgate::authrows {

struct RawRow {
    QString cardNo;
    QVariant entry;     // Stime as stored (Null and empty text are both kept as they are)
    QVariant exit;      // Etime
    QVariant judgement; // Shantei, no value on rows outside every period
    QVariant judgementText;
};

// The statement that reads them: both ways read the rows in the order it gives.
QString rawRowsSql();

bool isEmpty(const QVariant& value);
// An empty QVariant binds as NULL on both engines; keep the stored kind of "nothing" otherwise.
QVariant asBound(const QVariant& value);
// -1, 0 or 1 by time of day; texts that are not times compare as texts.
int compareTimes(const QVariant& a, const QVariant& b);
// The earlier (or later) of two times; an empty one takes no part.
QVariant pickTime(const QVariant& stored, const QVariant& raw, bool later);
// A student's stored row keeps its entry; only a later exit time is taken over.
QVariant mergedExit(bool exists, const QVariant& storedExit, const QVariant& rawExit);

} // namespace rollgate::authrows
