#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// The value rules the old platform gave for free, written down once.
namespace platform::values {

// Dates: "yy/mm/dd" (two-digit year = 2000 + yy), "yyyy/m/d", also with "-" as separator. Nothing else.
std::optional<QDate> parseDate(const QString& text);
// "yy/mm/dd", the form stored in attendance rows.
QString toShortDate(const QDate& date);
// Any accepted date text to "yy/mm/dd"; nullopt when it is not a date.
std::optional<QString> normalizeShortDate(const QString& text);

// Times: "h:mm" or "h:mm:ss" (hours 0..23). Nothing else.
std::optional<QTime> parseTime(const QString& text);
// "hh:mm:ss".
QString toTimeText(const QTime& time);
std::optional<QString> normalizeTime(const QString& text);

// Numbers: optional sign, digits, optional fraction; blanks around allowed; nothing else.
bool isNumber(const QString& text);
std::optional<double> toNumber(const QString& text);
// A number a numeric column may hold: toNumber's number when it is finite. Digits past a double's range (more
// than 308 before the point) read as infinity, which no row should hold: SQLite would store it as Inf and
// PostgreSQL as 'Infinity'. The one rule for it: an import or a box refuses such a number before anything is
// stored, so that both engines give the same refusal.
std::optional<double> toFiniteNumber(const QString& text);
// A text that reads as a number (toNumber) but has too many digits to be one a row may hold (toFiniteNumber).
bool isNumberBeyondRange(const QString& text);
// Whole numbers only.
std::optional<int> toWholeNumber(const QString& text);

// "0.0" with half away from zero.
QString formatOneDecimal(double value);

// Text comparison code unit by code unit (the byte-wise order the databases use).
int compareText(const QString& a, const QString& b);

// Reader time stamp yyyymmddhhmmss.
std::optional<QDateTime> parseStamp(const QString& text);

} // namespace platform::values

namespace platform {

// "Today" and "now" for every routine. Tests set it; nothing reads the system clock directly.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void set(const QDateTime& fixed);
    static void reset();
};

} // namespace platform
