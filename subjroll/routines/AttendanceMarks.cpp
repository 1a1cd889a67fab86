/*
 * Turns tally slot values into review marks. markOfSlot reads the judgement code through slotCode,
 * markText gives each mark its character, and markOfUnregisteredSlot blanks the absent mark for
 * students without a registration.
 */
#include "AttendanceMarks.h"
#include "common/stats/StatisticsRows.h"

namespace subjroll {

QString markText(AttendanceMark mark)
{
    switch (mark) {
    case AttendanceMark::Present:
        return QStringLiteral("○");
    case AttendanceMark::Late:
        return QStringLiteral("遅");
    case AttendanceMark::EarlyLeave:
        return QStringLiteral("早");
    case AttendanceMark::LateAndEarly:
        return QStringLiteral("両");
    case AttendanceMark::Absent:
        return QStringLiteral("／");
    case AttendanceMark::None:
        break;
    }
    return {};
}

std::optional<int> slotCode(const QVariant& slot)
{
    if (!common::stats::isFilledSlot(slot))
        return std::nullopt;
    return common::stats::cellValue(slot);
}

// A filled slot whose code is not a whole number gets -1 from value_or and falls to the default,
// as does a code such as 7, so it shows nothing.
AttendanceMark markOfSlot(const QVariant& slot)
{
    if (!common::stats::isFilledSlot(slot))
        return AttendanceMark::Absent;
    switch (slotCode(slot).value_or(-1)) {
    case 0:
        return AttendanceMark::Absent;
    case 1:
        return AttendanceMark::Present;
    case 2:
        return AttendanceMark::Late;
    case 3:
        return AttendanceMark::EarlyLeave;
    case 4:
        return AttendanceMark::LateAndEarly;
    default:
        return AttendanceMark::None;
    }
}

AttendanceMark markOfUnregisteredSlot(const QVariant& slot)
{
    const AttendanceMark mark = markOfSlot(slot);
    // Every mark but Absent passes through unchanged.
    return mark == AttendanceMark::Absent ? AttendanceMark::None : mark;
}

} // namespace subjroll
