#pragma once
#include <QDate>
#include <QString>
#include <optional>

// The date box of the rebuild window: the last day of the window and its weekday.
namespace statsweep {

// "日" for Sunday .. "土" for Saturday.
QString weekdayCharacter(const QDate& date);
// The box's text as a date; nullopt when it is none.
std::optional<QDate> dateOfBox(const QString& text);
// "yyyy/mm/dd", the form the box takes on Enter.
QString boxText(const QDate& date);

} // namespace statsweep
