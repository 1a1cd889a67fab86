#include "Values.h"

#include <QRegularExpression>
#include <cmath>

namespace platform::values {

std::optional<QDate> parseDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d{2}|\d{4})([/-])(\d{1,2})\2(\d{1,2})\s*$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    int year = match.captured(1).toInt();
    if (match.captured(1).size() == 2)
        year += 2000;
    const QDate date(year, match.captured(3).toInt(), match.captured(4).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString toShortDate(const QDate& date) { return date.toString(QStringLiteral("yy/MM/dd")); }

std::optional<QString> normalizeShortDate(const QString& text)
{
    const auto date = parseDate(text);
    if (!date)
        return std::nullopt;
    return toShortDate(*date);
}

std::optional<QTime> parseTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).isEmpty() ? 0 : match.captured(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString toTimeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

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
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)\s*$)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toDouble();
}

std::optional<int> toWholeNumber(const QString& text)
{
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
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', 1);
}

int compareText(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<QDateTime> parseStamp(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{14}$)"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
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
