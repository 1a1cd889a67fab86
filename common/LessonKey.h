#pragma once
#include <QString>

namespace common {

// One lesson: a subject taught on a date ("yy/mm/dd") in a period. With a card number it is the key of a
// row of the attendance tables (Sdate, Sjigen, Skamoku).
struct LessonKey {
    QString date;
    int period = 0;
    QString subject;
    bool operator==(const LessonKey&) const = default;
};

} // namespace common
