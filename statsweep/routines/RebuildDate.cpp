/*
 * Turns the date box's text into a QDate and back, and names a date's weekday by one character.
 */
#include "RebuildDate.h"
#include "platform/Values.h"

namespace statsweep {

QString weekdayCharacter(const QDate& date)
{
    static const QString kDays = QStringLiteral("月火水木金土日"); // dayOfWeek: Monday 1 .. Sunday 7
    // An invalid date gives an empty string.
    return date.isValid() ? kDays.mid(date.dayOfWeek() - 1, 1) : QString();
}

std::optional<QDate> dateOfBox(const QString& text) { return platform::values::parseDate(text.trimmed()); }

QString boxText(const QDate& date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }

} // namespace statsweep
