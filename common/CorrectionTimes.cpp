/*
 * Reads the entry and exit boxes of an attendance correction as times of day and decides whether
 * they can be stored. checkCorrectionTimes reads the entry with timeOfDateOrTime, which also takes
 * a date alone as midnight. It reads the exit only through timeAfterDate, which takes a bare time
 * or a date followed by a blank and a time. The result holds either the rewritten times or a
 * refusal naming the box to focus.
 */
#include "CorrectionTimes.h"
#include "platform/Values.h"

namespace common {
namespace {

// A time, possibly after a date and a blank.
std::optional<QTime> timeAfterDate(const QString& trimmed)
{
    if (const auto time = platform::values::parseTime(trimmed))
        return time;
    const int blank = trimmed.indexOf(QLatin1Char(' '));
    // The blank must come after at least one character: "2024/5/13 8:45" splits at index 9 into
    // the date "2024/5/13" and the time "8:45".
    if (blank > 0 && platform::values::parseDate(trimmed.left(blank)))
        return platform::values::parseTime(trimmed.mid(blank + 1).trimmed());
    return std::nullopt;
}

} // namespace

std::optional<QTime> timeOfDateOrTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (const auto time = platform::values::parseTime(trimmed))
        return time;
    if (platform::values::parseDate(trimmed))
        return QTime(0, 0, 0);
    return timeAfterDate(trimmed);
}

QString systemTimeText(const QTime& time) { return time.toString(QStringLiteral("H:mm:ss")); }

CorrectionCheck checkCorrectionTimes(const QString& entryText, const QString& exitText, const QTime& periodEnd)
{
    CorrectionCheck check;
    const auto entry = timeOfDateOrTime(entryText);
    if (!entry) {
        check.refusal = CorrectionRefusal{kBadCorrectionTime, false};
        return check;
    }
    CorrectionTimes times;
    times.entry = platform::values::toTimeText(*entry);
    const QString exitTrimmed = exitText.trimmed();
    const auto exit = timeAfterDate(exitTrimmed);
    // An empty exit box and a midnight exit both mean no exit time. A date alone gives no time
    // here, so it falls through to the refusal below rather than clearing the exit.
    const bool noExit = exitTrimmed.isEmpty() || (exit && *exit == QTime(0, 0, 0));
    if (!noExit) {
        if (!exit) {
            check.refusal = CorrectionRefusal{kBadCorrectionTime, true};
            return check;
        }
        // The period end itself is refused too: with periodEnd 8:50, an exit of 8:50 is turned
        // away and the message names the end.
        if (*exit >= periodEnd) {
            check.refusal =
                CorrectionRefusal{kBadCorrectionTime + systemTimeText(periodEnd) + QStringLiteral("まで"), true};
            return check;
        }
        // An entry equal to the exit is refused as well as a later one.
        if (*entry >= *exit) {
            check.refusal = CorrectionRefusal{kBadCorrectionTime, true};
            return check;
        }
        times.exit = platform::values::toTimeText(*exit);
    }
    // Times are set only on this path, so every return sets exactly one of times and refusal.
    check.times = times;
    return check;
}

} // namespace common
