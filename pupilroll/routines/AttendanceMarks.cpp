/*
 * Turns a stored day code into the mark text and colour that the grid and the CSV show. An empty
 * cell reads as -1, which falls to the default case and gives no mark.
 */
#include "AttendanceMarks.h"

namespace pupilroll {

AttendanceMark dayStatusMark(std::optional<int> cell)
{
    switch (cell.value_or(-1)) {
    case 2: return {QStringLiteral("○"), MarkColour::Band};
    case 1: return {QStringLiteral("△"), MarkColour::Yellow};
    case 0: return {QStringLiteral("／"), MarkColour::Red};
    default: return {};
    }
}

// Here the codes mean different marks than in dayStatusMark: 1 is "○" and 2 is a yellow "遅".
AttendanceMark judgementMark(std::optional<int> cell)
{
    switch (cell.value_or(-1)) {
    case 0: return {QStringLiteral("／"), MarkColour::Red};
    case 1: return {QStringLiteral("○"), MarkColour::Band};
    case 2: return {QStringLiteral("遅"), MarkColour::Yellow};
    case 3: return {QStringLiteral("早"), MarkColour::Yellow};
    case 4: return {QStringLiteral("両"), MarkColour::Yellow};
    default: return {};
    }
}

} // namespace pupilroll
