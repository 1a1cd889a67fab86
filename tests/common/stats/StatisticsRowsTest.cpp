/*
 * Pins down the pure helpers behind the statistics rows. They read a window start stored as text
 * or as a date, map days onto the 31 S columns of a window ending today, and tell subject rows
 * from the summary codes 99990 to 99995. They also turn cells into counts and day statuses, and
 * format rates and lesson keys. Most tests loop a table of cases and stream the input on failure,
 * so a broken row names itself.
 */
#include "common/stats/StatisticsRows.h"
#include "common/stats/StatisticsRules.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace common::stats;

// The "yy/mm/dd" text and ISO-like text or date values all map to the same day. Empty text, a null
// variant, a null string variant, month 13 and non-date text give nullopt rather than a guessed
// day.
TEST(StatisticsRows, WindowStartReadsBothStoredForms)
{
    const QDate day(2024, 4, 14);
    struct Case {
        QVariant stored;
        std::optional<QDate> expected;
    };
    const Case cases[] = {
        {QStringLiteral("24/04/14"), day},          // written by the update
        {QDate(2024, 4, 14), day},                  // a date value from the rebuild
        {QStringLiteral("2024-04-14"), day},        // the rebuild's date through a text column
        {QStringLiteral("2024/04/14"), day},
        {QStringLiteral("2024-04-14T00:00:00"), day},
        {QDateTime(day, QTime(0, 0)), day},
        {QStringLiteral(""), std::nullopt},
        {QVariant(), std::nullopt},
        {QVariant(QMetaType::fromType<QString>()), std::nullopt},
        {QStringLiteral("24/13/01"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowStartDate(c.stored), c.expected) << c.stored.toString().toStdString();
}

TEST(StatisticsRows, WindowDaysAndColumns)
{
    const QDate today(2024, 5, 20);
    // The window is the 31 days ending on today, counted inclusively: 2024-05-20 gives the start
    // 2024-04-20, so the start is index 1 and today is index 31.
    const QDate start = windowStartEndingOn(today);
    EXPECT_EQ(start, QDate(2024, 4, 20));
    EXPECT_EQ(windowStartText(start), QStringLiteral("24/04/20"));
    EXPECT_EQ(dayIndex(start, today), 31);
    EXPECT_EQ(dayIndex(start, start), 1);
    // One day past either end gives an index outside the window, which isDayInWindow rejects.
    EXPECT_FALSE(isDayInWindow(dayIndex(start, today.addDays(1))));
    EXPECT_FALSE(isDayInWindow(dayIndex(start, start.addDays(-1))));
    EXPECT_EQ(dayOfIndex(start, 31), today);
    // Column names append the number to a prefix: day 7 is S7, slot 50 is shuseki50 and period 3
    // is jigen3. The day list joins S1 to S31 with ", ".
    EXPECT_EQ(dayColumn(7), QStringLiteral("S7"));
    EXPECT_TRUE(dayColumnList().startsWith(QStringLiteral("S1, S2, ")));
    EXPECT_TRUE(dayColumnList().endsWith(QStringLiteral("S30, S31")));
    EXPECT_EQ(slotColumn(50), QStringLiteral("shuseki50"));
    EXPECT_EQ(periodColumn(3), QStringLiteral("jigen3"));
}

TEST(StatisticsRows, SubjectAndSummaryCodes)
{
    struct Case {
        QString kamoku;
        bool subject;
        std::optional<int> index;
    };
    // Codes compare as text against the summary range. "9999" sorts below "99990" and "999951"
    // above "99995", so both are subject rows, while only 99990 to 99995 map to summary indexes 0
    // to 5.
    const Case cases[] = {
        {QStringLiteral("1001"), true, std::nullopt},
        {QStringLiteral("9999"), true, std::nullopt},       // below "99990" as text
        {QStringLiteral("99990"), false, 0},
        {QStringLiteral("99993"), false, 3},
        {QStringLiteral("99995"), false, 5},
        {QStringLiteral("99996"), true, std::nullopt},
        {QStringLiteral("999951"), true, std::nullopt},     // above "99995" as text
        {QStringLiteral("A01"), true, std::nullopt},
        {QStringLiteral(""), true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSubjectRow(c.kamoku), c.subject) << c.kamoku.toStdString();
        EXPECT_EQ(summaryIndexOf(c.kamoku), c.index) << c.kamoku.toStdString();
    }
    // DaySummary is the code 99995, the last of the six summary codes.
    EXPECT_EQ(summarySubject(SummaryRow::DaySummary), QStringLiteral("99995"));
}

TEST(StatisticsRows, CellValues)
{
    // Null values, null typed ints, empty text and non-numeric text all read as empty. Numbers of
    // any integer or floating type, and numeric text, read as that count.
    EXPECT_EQ(cellValue(QVariant()), std::nullopt);
    EXPECT_EQ(cellValue(QVariant(QMetaType::fromType<int>())), std::nullopt);
    EXPECT_EQ(cellValue(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(cellValue(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(cellValue(QStringLiteral("3")), 3);
    EXPECT_EQ(cellValue(0), 0);
    EXPECT_EQ(cellValue(qlonglong(2)), 2);
    EXPECT_EQ(cellValue(2.0), 2);
}

TEST(StatisticsRows, DayStatus)
{
    // The arguments are absences, then attendances. No lessons gives no status, only attendances
    // gives AllPresent, only absences gives AllAbsent, and a mix gives PartlyPresent.
    EXPECT_EQ(dayStatusOf(0, 0), std::nullopt);
    EXPECT_EQ(dayStatusOf(0, 2), DayStatus::AllPresent);
    EXPECT_EQ(dayStatusOf(1, 1), DayStatus::PartlyPresent);
    EXPECT_EQ(dayStatusOf(2, 0), DayStatus::AllAbsent);
}

// The authentication's absence fill moves a day's status on by one absence: the status dayStatusOf gives for
// the counts with that absence added, whatever counts gave the status before.
TEST(StatisticsRows, OneMoreAbsenceFollowsDayStatusOf)
{
    // No status stands for zero counts, so one added absence gives AllAbsent, the same as
    // dayStatusOf(1, 0).
    EXPECT_EQ(dayStatusWithAbsence(std::nullopt), DayStatus::AllAbsent);
    for (int absences = 0; absences <= 2; ++absences)
        for (int attendances = 0; attendances <= 2; ++attendances)
            EXPECT_EQ(dayStatusWithAbsence(dayStatusOf(absences, attendances)), dayStatusOf(absences + 1, attendances))
                << absences << " absent, " << attendances << " attended";
}

// The rebuild's own counts beside the update's: 4 counts as late and as left early and never on 99994.
TEST(StatisticsRows, RebuildCountsACellItsOwnWay)
{
    struct Case {
        std::optional<int> cell;
        std::optional<int> writtenBack;
        DayCounts rebuilt; // 99990 .. 99994
        DayCounts updated; // countJudgement of the written-back cell
    };
    // Read across a row. Cell 4 is written back as 4 and the rebuild adds to 99991, 99992 and
    // 99993, while countJudgement of 4 adds only to 99994. An empty cell is written back as 0 and
    // both count it under 99990. A 7 counts only under 99991 in the rebuild and nowhere in the
    // update.
    const Case cases[] = {
        {std::nullopt, 0, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
        {0, 0, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
        {1, 1, {0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}},
        {2, 2, {0, 1, 1, 0, 0, 0}, {0, 1, 1, 0, 0, 0}},
        {3, 3, {0, 1, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 0}},
        {4, 4, {0, 1, 1, 1, 0, 0}, {0, 1, 0, 0, 1, 0}},
        {7, 7, {0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Fresh zeroed counters for each case keep one case's counts out of the next.
        DayCounts rebuilt{};
        EXPECT_EQ(countRebuiltCell(rebuilt, c.cell), c.writtenBack) << c.cell.value_or(-1);
        EXPECT_EQ(rebuilt, c.rebuilt) << c.cell.value_or(-1);
        DayCounts updated{};
        // Every case sets writtenBack, so the dereference reads a set optional.
        countJudgement(updated, *c.writtenBack);
        EXPECT_EQ(updated, c.updated) << c.cell.value_or(-1);
    }
}

TEST(StatisticsRows, RateText)
{
    // The rate is attended over total as a percentage with one decimal: 6/7 is 85.71…, giving
    // "85.7", and 1/8 gives "12.5". A zero total gives no text instead of a division by zero.
    EXPECT_EQ(attendanceRateText(6, 7), QStringLiteral("85.7"));
    EXPECT_EQ(attendanceRateText(5, 6), QStringLiteral("83.3"));
    EXPECT_EQ(attendanceRateText(3, 3), QStringLiteral("100.0"));
    EXPECT_EQ(attendanceRateText(0, 4), QStringLiteral("0.0"));
    EXPECT_EQ(attendanceRateText(1, 8), QStringLiteral("12.5"));
    EXPECT_EQ(attendanceRateText(0, 0), std::nullopt);
}

TEST(StatisticsRows, TrailingDaysWithoutAttendance)
{
    DayCells cells{};
    // Counts the empty or zero cells after the last attended day. All empty gives 31, attended S31
    // gives 0, attended S28 gives 3 (S29 to S31), and attended S1 gives 30.
    EXPECT_EQ(trailingDaysWithoutAttendance(cells), 31);
    cells[30] = 2;
    EXPECT_EQ(trailingDaysWithoutAttendance(cells), 0);
    cells[30] = 0;
    cells[27] = 1; // S28
    EXPECT_EQ(trailingDaysWithoutAttendance(cells), 3);
    cells[27] = 0;
    cells[0] = 1;
    EXPECT_EQ(trailingDaysWithoutAttendance(cells), 30);
}

TEST(StatisticsRows, ShiftedCells)
{
    DayCells cells{};
    cells[0] = 1;  // S1
    cells[3] = 2;  // S4
    cells[30] = 0; // S31
    // Shifting by 3 moves S4 to S1 and drops the old S1. S31's 0 lands at index 27 and the last
    // three cells become empty, so the sum is 2. A shift of 31 empties every cell and a shift of 0
    // changes none.
    const DayCells byThree = shiftedCells(cells, 3);
    EXPECT_EQ(byThree[0], 2);
    EXPECT_EQ(byThree[27], 0);
    EXPECT_EQ(byThree[30], std::nullopt);
    EXPECT_EQ(sumOfCells(byThree), 2);
    EXPECT_EQ(shiftedCells(cells, 31), DayCells{});
    EXPECT_EQ(shiftedCells(cells, 0), cells);
}

TEST(StatisticsRows, LessonKeysCompareAsText)
{
    // The key is the date text with the period appended, or the date alone when there is no
    // period. Compared as text, keys order by period within a day and by day across months and
    // years.
    EXPECT_EQ(lessonKey(QStringLiteral("24/05/13"), 3), QStringLiteral("24/05/133"));
    EXPECT_EQ(lessonKey(QStringLiteral("24/05/13"), QVariant()), QStringLiteral("24/05/13"));
    EXPECT_LT(lessonKey(QStringLiteral("24/05/13"), 2), lessonKey(QStringLiteral("24/05/13"), 3));
    EXPECT_LT(lessonKey(QStringLiteral("24/05/13"), 6), lessonKey(QStringLiteral("24/05/14"), 1));
    EXPECT_LT(lessonKey(QStringLiteral("23/12/31"), 6), lessonKey(QStringLiteral("24/01/01"), 1));
}

TEST(StatisticsRows, SlotsAndCodes)
{
    // Any non-empty text fills a slot, even "0", but the code 0 does not count as attended.
    EXPECT_FALSE(isFilledSlot(QVariant()));
    EXPECT_FALSE(isFilledSlot(QStringLiteral("")));
    EXPECT_TRUE(isFilledSlot(QStringLiteral("0")));
    EXPECT_FALSE(isAttendedCode(QStringLiteral("0")));
    EXPECT_FALSE(isAttendedCode(QStringLiteral("")));
    EXPECT_FALSE(isAttendedCode(QVariant()));
    for (const char* code : {"1", "2", "3", "4"})
        EXPECT_TRUE(isAttendedCode(QString::fromLatin1(code))) << code;
}

// One rule for the update, the recount and the rebuild: nothing, empty text and 0 (as a number, or as the
// text "0") are not attended; any other text in a slot is, also one that reads as the number 0.
TEST(StatisticsRows, AttendedCodes)
{
    struct Case {
        QVariant code;
        bool attended;
    };
    // Text is taken as it stands. " 0", "00" and "0.0" count as attended, because only the exact
    // text "0" or a numeric zero does not.
    const Case cases[] = {
        {QVariant(), false},
        {QVariant(QMetaType::fromType<QString>()), false},
        {QStringLiteral(""), false},
        {QStringLiteral("0"), false},
        {0, false},
        {qlonglong(0), false},
        {0.0, false},
        {QStringLiteral(" 0"), true},
        {QStringLiteral("00"), true},
        {QStringLiteral("0.0"), true},
        {QStringLiteral("1"), true},
        {QStringLiteral("4"), true},
        {qlonglong(2), true},
        {3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAttendedCode(c.code), c.attended) << "'" << c.code.toString().toStdString() << "'";
}
