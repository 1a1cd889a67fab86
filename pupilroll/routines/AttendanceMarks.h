#pragma once
#include <QString>
#include <optional>

// The marks of a day cell: a student's day (DayStatus of the day-summary row) or one subject's judgement.
namespace pupilroll {

enum class MarkColour { Band, Yellow, Red };

struct AttendanceMark {
    QString text;                  // empty: no mark
    MarkColour colour = MarkColour::Band;
};

// 2 "○", 1 "△" on yellow, 0 "／" on red; nothing for an empty cell or any other value.
AttendanceMark dayStatusMark(std::optional<int> cell);
// 0 "／" on red, 1 "○", 2 "遅", 3 "早", 4 "両" on yellow; nothing otherwise.
AttendanceMark judgementMark(std::optional<int> cell);

} // namespace pupilroll
