#pragma once
#include <QString>
#include <QVariant>
#include <optional>

namespace subjroll {

// The one-character marks with which the review shows a judgement.
enum class AttendanceMark { None, Present, Late, EarlyLeave, LateAndEarly, Absent };

// "○", "遅", "早", "両", "／", or "" for None.
QString markText(AttendanceMark mark);

// The mark of a registered student's tally slot: unset, empty or "0" are absent; 1..4 their marks;
// anything else shows nothing.
AttendanceMark markOfSlot(const QVariant& slot);
// The same for a student without a registration: a slot without a judgement (or "0") shows nothing.
AttendanceMark markOfUnregisteredSlot(const QVariant& slot);

// The judgement code of a filled slot that holds a whole number; nullopt otherwise.
std::optional<int> slotCode(const QVariant& slot);

} // namespace subjroll
