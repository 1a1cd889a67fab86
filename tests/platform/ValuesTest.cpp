/*
 * Exercises the value helpers for text from files and rows: short dates normalized to yy/MM/dd,
 * times to HH:mm:ss, numbers recognized and range-checked, one-decimal formatting, 14-digit reader
 * stamps and code-unit text order. All but the clock are pure functions of their argument. The
 * clock keeps a fixed time from set until reset.
 */
#include "platform/Values.h"
#include <gtest/gtest.h>

using namespace platform::values;

TEST(Values, DatesAcceptedAndRefused)
{
    struct Case { const char* text; const char* shortDate; };
    // A four-digit year is cut to two digits and month and day are padded. A day the year lacks,
    // month 13, a missing day, dot separators and trailing text are refused.
    const Case cases[] = {
        {"24/05/13", "24/05/13"},   {"2024/5/3", "24/05/03"}, {"2024-05-03", "24/05/03"},
        {"99/12/31", "99/12/31"},   {"24/02/29", "24/02/29"}, {"23/02/29", nullptr},
        {"24/13/01", nullptr},      {"", nullptr},            {"2024/05", nullptr},
        {"24.05.13", nullptr},      {"abc", nullptr},         {"24/05/13x", nullptr},
    };
    for (const Case& c : cases) {
        const auto result = normalizeShortDate(QString::fromUtf8(c.text));
        if (c.shortDate)
            EXPECT_EQ(result.value_or("<none>"), QString::fromUtf8(c.shortDate)) << c.text;
        else
            EXPECT_FALSE(result.has_value()) << c.text;
    }
}

TEST(Values, TimesNormalizedToTwoDigitHours)
{
    // A one-digit hour gains a leading zero, and missing seconds become 00.
    EXPECT_EQ(normalizeTime("9:05").value_or(""), "09:05:00");
    EXPECT_EQ(normalizeTime("9:05:07").value_or(""), "09:05:07");
    EXPECT_EQ(normalizeTime("23:59:59").value_or(""), "23:59:59");
    EXPECT_FALSE(normalizeTime("24:00").has_value());
    EXPECT_FALSE(normalizeTime("9").has_value());
    EXPECT_FALSE(normalizeTime("").has_value());
    EXPECT_FALSE(normalizeTime("9:61").has_value());
}

TEST(Values, NumbersAreSignDigitsAndFractionOnly)
{
    // A number is an optional sign, then digits with an optional fraction; surrounding spaces are
    // allowed and either side of the point may be empty.
    for (const char* yes : {"0", "12", "-3", "+4", "1.5", ".5", " 7 ", "3."})
        EXPECT_TRUE(isNumber(yes)) << yes;
    for (const char* no : {"", " ", "1e3", "0x10", "1,000", "abc", "1.2.3", "--1", "¥5"})
        EXPECT_FALSE(isNumber(QString::fromUtf8(no))) << no;
    EXPECT_EQ(toWholeNumber(" 42 ").value_or(-1), 42);
    // A fraction is refused, not truncated.
    EXPECT_FALSE(toWholeNumber("4.2").has_value());
}

TEST(Values, ANumberARowMayHoldIsFinite)
{
    // 308 nines is about 1e308, below a double's largest value of about 1.8e308, so it stays
    // finite; 309 nines is about 1e309 and reads as infinity.
    const QString nines308(308, u'9');
    const QString nines309(309, u'9');
    const QString nines400(400, u'9');
    // Up to a double's range, and however long its fraction or its leading zeros, a number is one.
    for (const QString& yes : {QStringLiteral("30"), QStringLiteral("-1.5"), nines308, QStringLiteral("-") + nines308,
                               QStringLiteral("1.") + nines400, QString(400, u'0') + QStringLiteral("7")}) {
        EXPECT_TRUE(toFiniteNumber(yes).has_value()) << yes.size();
        EXPECT_FALSE(isNumberBeyondRange(yes)) << yes.size();
    }
    EXPECT_EQ(toFiniteNumber(QString(400, u'0') + QStringLiteral("7")).value_or(0), 7.0);
    // Past it the digits read as infinity: no number a row may hold, though a number all the same.
    for (const QString& beyond : {nines309, nines400, QStringLiteral("-") + nines400, QStringLiteral(" +") + nines400 + u' '}) {
        EXPECT_TRUE(isNumber(beyond)) << beyond.size();
        EXPECT_FALSE(toFiniteNumber(beyond).has_value()) << beyond.size();
        EXPECT_TRUE(isNumberBeyondRange(beyond)) << beyond.size();
    }
    // A text that is no number is not beyond any range.
    for (const QString& no : {QString(), QStringLiteral("abc"), nines400 + QStringLiteral("回")}) {
        EXPECT_FALSE(toFiniteNumber(no).has_value());
        EXPECT_FALSE(isNumberBeyondRange(no));
    }
}

TEST(Values, OneDecimalRoundsHalfAwayFromZero)
{
    // Halves round away from zero in both signs, and two thirds of 100 shows as 66.7.
    EXPECT_EQ(formatOneDecimal(0.25), "0.3");
    EXPECT_EQ(formatOneDecimal(12.25), "12.3");
    EXPECT_EQ(formatOneDecimal(-0.25), "-0.3");
    EXPECT_EQ(formatOneDecimal(100.0 * 2 / 3), "66.7");
    EXPECT_EQ(formatOneDecimal(0), "0.0");
    EXPECT_EQ(formatOneDecimal(100), "100.0");
}

TEST(Values, ReaderStampAndTextOrder)
{
    const auto stamp = parseStamp("20240513085959");
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->toString("yy/MM/dd HH:mm:ss"), "24/05/13 08:59:59");
    EXPECT_FALSE(parseStamp("20240532085959").has_value());
    EXPECT_FALSE(parseStamp("2024051308595").has_value());
    EXPECT_LT(compareText("24/05/13", "24/05/14"), 0);
    // By code unit value, '0' sorts before 'a', and 'B' sorts before 'a'.
    EXPECT_LT(compareText("99990", "9999a"), 0);
    EXPECT_GT(compareText("a", "B"), 0); // code units, not a locale's order
}

TEST(Values, ClockCanBeFixed)
{
    // The fixed time holds until reset, which brings back the real clock.
    platform::Clock::set(QDateTime(QDate(2026, 4, 1), QTime(8, 30)));
    EXPECT_EQ(platform::Clock::today(), QDate(2026, 4, 1));
    platform::Clock::reset();
    EXPECT_NE(platform::Clock::today(), QDate(2026, 4, 1));
}
