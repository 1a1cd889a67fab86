#pragma once
#include <QString>
#include <QTime>
#include <optional>

// The time checks of the correction dialogs 出席訂正 of rollgate and dayroll: the entry and exit boxes
// read, checked against each other and against the end of the lesson's period, and rewritten for storing.
namespace common {

inline const QString kBadCorrectionTime = QStringLiteral("時間を正しく入力してください。");

// A box holding a date, a time or both ("2024/5/13", "8:45", "2024/5/13 8:45:00"), read as its time of
// day; a date alone is midnight.
std::optional<QTime> timeOfDateOrTime(const QString& text);
// A time of day as the system shows it: 8:45:00, 0:00:00.
QString systemTimeText(const QTime& time);

// The boxes checked for OK, rewritten as "hh:mm:ss".
struct CorrectionTimes {
    QString entry;
    std::optional<QString> exit; // nullopt: no exit time (empty, or a midnight time)
};
struct CorrectionRefusal {
    QString message;
    bool exitBox = false; // the focus goes to the exit box, else to the entry box
};
// Exactly one of times / refusal is set.
struct CorrectionCheck {
    std::optional<CorrectionTimes> times;
    std::optional<CorrectionRefusal> refusal;
};
// The entry box holds a date or a time (a date alone is midnight). The exit box is empty, or holds a time
// (after a date or not) that is earlier than periodEnd and later than the entry; midnight there means no
// exit time. A date alone in the exit box is no time and is refused, so a mistyped exit never erases the
// row's exit time.
CorrectionCheck checkCorrectionTimes(const QString& entryText, const QString& exitText, const QTime& periodEnd);

} // namespace common
