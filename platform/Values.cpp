/*
 * Parses and formats the date, time, number and stamp texts the programs exchange, and keeps the
 * program-wide clock. Date and time parsers trim ASCII blanks, read digit runs and check
 * separators by hand, then let QDate or QTime reject impossible values; number parsers use
 * anchored regular expressions before converting. Clock shares one optional fixed moment: after
 * set, now returns it until reset.
 */
#include "Values.h"

#include <QRegularExpression>
#include <cmath>

namespace platform::values {

namespace {

// The blanks \s stands for in the patterns these parsers replace (ASCII only).
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Only the six ASCII blanks of isBlank are trimmed; the view points into text, which must outlive
// it.
QStringView trimmedView(const QString& text)
{
    QStringView v(text);
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.mid(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

// A run of ASCII digits at pos: its value and length (0 when none).
int digitRun(QStringView v, qsizetype& pos, int& length)
{
    int value = 0;
    length = 0;
    // Stopping after nine digits keeps value within int; a tenth digit is left at pos, where the
    // callers' separator or end checks refuse the text.
    while (pos < v.size() && v[pos] >= u'0' && v[pos] <= u'9' && length < 9) {
        value = value * 10 + (v[pos].unicode() - u'0');
        ++pos;
        ++length;
    }
    return value;
}

void appendTwoDigits(QString& text, int value)
{
    // Only the last two decimal digits are written: 7 gives "07", 123 gives "23".
    text += QChar(u'0' + value / 10 % 10);
    text += QChar(u'0' + value % 10);
}

} // namespace

// Hand-written rather than a regular expression: the reader intake checks every touch with these.
std::optional<QDate> parseDate(const QString& text)
{
    const QStringView v = trimmedView(text);
    qsizetype pos = 0;
    int length = 0;
    // Two digits are a year in the 2000s, so 07 gives 2007; three, or five or more, are refused.
    int year = digitRun(v, pos, length);
    if (length != 2 && length != 4)
        return std::nullopt;
    if (length == 2)
        year += 2000;
    if (pos >= v.size() || (v[pos] != u'/' && v[pos] != u'-'))
        return std::nullopt;
    // The second separator must match the first, so a slash followed by a dash is refused.
    const QChar separator = v[pos++];
    const int month = digitRun(v, pos, length);
    if (length < 1 || length > 2 || pos >= v.size() || v[pos] != separator)
        return std::nullopt;
    ++pos;
    const int day = digitRun(v, pos, length);
    if (length < 1 || length > 2 || pos != v.size())
        return std::nullopt;
    // QDate checks the ranges: month 13, or day 30 in month 2, makes an invalid date and so
    // nullopt.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString toShortDate(const QDate& date)
{
    QString text;
    text.reserve(8);
    appendTwoDigits(text, date.year() % 100);
    text += u'/';
    appendTwoDigits(text, date.month());
    text += u'/';
    appendTwoDigits(text, date.day());
    return text;
}

std::optional<QString> normalizeShortDate(const QString& text)
{
    const auto date = parseDate(text);
    if (!date)
        return std::nullopt;
    return toShortDate(*date);
}

std::optional<QTime> parseTime(const QString& text)
{
    const QStringView v = trimmedView(text);
    qsizetype pos = 0;
    int length = 0;
    const int hours = digitRun(v, pos, length);
    if (length < 1 || length > 2 || pos >= v.size() || v[pos] != u':')
        return std::nullopt;
    ++pos;
    const int minutes = digitRun(v, pos, length);
    if (length < 1 || length > 2)
        return std::nullopt;
    int seconds = 0;
    // Seconds are optional: "9:05" becomes 09:05:00, and anything but a colon after the minutes is
    // refused.
    if (pos < v.size()) {
        if (v[pos] != u':')
            return std::nullopt;
        ++pos;
        seconds = digitRun(v, pos, length);
        if (length < 1 || length > 2 || pos != v.size())
            return std::nullopt;
    }
    const QTime time(hours, minutes, seconds);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString toTimeText(const QTime& time)
{
    QString text;
    text.reserve(8);
    appendTwoDigits(text, time.hour());
    text += u':';
    appendTwoDigits(text, time.minute());
    text += u':';
    appendTwoDigits(text, time.second());
    return text;
}

std::optional<QString> normalizeTime(const QString& text)
{
    const auto time = parseTime(text);
    if (!time)
        return std::nullopt;
    return toTimeText(*time);
}

bool isNumber(const QString& text) { return toNumber(text).has_value(); }

std::optional<double> toNumber(const QString& text)
{
    // Accepts "5.", ".5" and "-3"; refuses "." alone, exponents and thousands separators.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)\s*$)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toDouble();
}

std::optional<double> toFiniteNumber(const QString& text)
{
    const std::optional<double> number = toNumber(text);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

bool isNumberBeyondRange(const QString& text) { return isNumber(text) && !toFiniteNumber(text); }

std::optional<int> toWholeNumber(const QString& text)
{
    // At most nine digits, so toInt never overflows.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*[+-]?\d{1,9}\s*$)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toInt();
}

QString formatOneDecimal(double value)
{
    // The tiny nudge keeps values like 12.25 (stored as 12.2499999…) rounding away from zero.
    const double nudge = value >= 0 ? 1e-9 : -1e-9;
    const double rounded = std::round(value * 10.0 + nudge) / 10.0;
    // The zero test turns negative zero into zero: -0.04 rounds to -0.0, which would print "-0.0",
    // and prints "0.0" instead.
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', 1);
}

int compareText(const QString& a, const QString& b)
{
    // QString::compare may return any magnitude; callers get only -1, 0 or 1.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<QDateTime> parseStamp(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{14}$)"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    // Fixed slices: four digits of year, then two each of month, day, hour, minute and second;
    // QDate and QTime reject out-of-range parts.
    const QDate date(trimmed.mid(0, 4).toInt(), trimmed.mid(4, 2).toInt(), trimmed.mid(6, 2).toInt());
    const QTime time(trimmed.mid(8, 2).toInt(), trimmed.mid(10, 2).toInt(), trimmed.mid(12, 2).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace platform::values

namespace platform {

namespace {
std::optional<QDateTime> g_fixed;
}

QDateTime Clock::now() { return g_fixed ? *g_fixed : QDateTime::currentDateTime(); }

void Clock::set(const QDateTime& fixed) { g_fixed = fixed; }

void Clock::reset() { g_fixed.reset(); }

} // namespace platform
