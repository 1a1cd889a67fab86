#include "MonthOfEveryKind.h"
#include "TestDatabases.h"
#include "routines/CalendarSheet.h"
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace calendar;

namespace {

// The day numbers of the sheet, cell by cell (0 where the cell is outside the month).
std::vector<int> dayNumbers(const MonthSheet& sheet)
{
    std::vector<int> days;
    for (const SheetCell& cell : sheet.cells)
        days.push_back(cell.day);
    return days;
}

} // namespace

TEST(CalendarRules, KindCaptionsAndTheClickCycle)
{
    EXPECT_EQ(dayKindCaption(0), kHoliday);
    EXPECT_EQ(dayKindCaption(1), kSchoolDay);
    EXPECT_EQ(dayKindCaption(3), kSpecialDay);
    EXPECT_EQ(dayKindCaption(2), kMockExam);
    EXPECT_EQ(dayKindCaption(QVariant()), kMockExam);

    // 特殊 and 模試 give 登校, then 休日, then 登校 again; an empty box gives 登校.
    for (const QString& start : {kSpecialDay, kMockExam, QString()}) {
        const QString first = clickedKind(start);
        EXPECT_EQ(first, kSchoolDay);
        EXPECT_EQ(clickedKind(first), kHoliday);
        EXPECT_EQ(clickedKind(clickedKind(first)), kSchoolDay);
    }
    // Only 登校 is stored as a school day.
    EXPECT_EQ(storedKind(kSchoolDay), 1);
    for (const QString& other : {kHoliday, kSpecialDay, kMockExam, QString()})
        EXPECT_EQ(storedKind(other), 0);
}

TEST(CalendarRules, YearAndMonthFields)
{
    const std::pair<const char*, std::optional<int>> years[] = {
        {"2026", 2026}, {" 2026 ", 2026}, {"26", std::nullopt}, {"20266", std::nullopt},
        {"2026.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"-2026", std::nullopt}};
    for (const auto& [text, expected] : years)
        EXPECT_EQ(yearOf(QString::fromUtf8(text)), expected) << text;
    const std::pair<const char*, std::optional<int>> months[] = {
        {"1", 1}, {"08", 8}, {"12", 12}, {"0", std::nullopt}, {"13", std::nullopt},
        {"8.0", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, expected] : months)
        EXPECT_EQ(monthOf(QString::fromUtf8(text)), expected) << text;
}

class CalendarSheetTest : public DbTest {
protected:
    void store(const QString& day, const QVariant& weekday, const QVariant& kind)
    {
        sql(ctx.master, "INSERT INTO カレンダー (ymd, YOUBI, KADO) VALUES (?, ?, ?)", {day, weekday, kind});
    }
    // "day:YOUBI:KADO" of every stored row of a month, in day order.
    QStringList storedMonth(const QString& prefix)
    {
        QStringList rows;
        QSqlQuery query = sql(ctx.master, "SELECT ymd, YOUBI, KADO FROM カレンダー WHERE ymd LIKE ? ORDER BY ymd",
                              {prefix + "%"});
        while (query.next())
            rows << QStringLiteral("%1:%2:%3").arg(query.value(0).toString().right(2), query.value(1).toString(),
                                                   query.value(2).isNull() ? "~" : query.value(2).toString());
        return rows;
    }
};

TEST_P(CalendarSheetTest, GeneratedMonthsStandInTheirWeekdayColumns)
{
    // August 2026: 31 days from a Saturday, six week rows.
    const MonthSheet august = ShowMonth(ctx.master, 2026, 8);
    std::vector<int> expected(kSheetCells, 0);
    for (int day = 1; day <= 31; ++day)
        expected[5 + day] = day;
    EXPECT_EQ(dayNumbers(august), expected);
    EXPECT_EQ(august.cells[6].kind, kHoliday);   // Saturday 1st
    EXPECT_EQ(august.cells[7].kind, kHoliday);   // Sunday 2nd
    EXPECT_EQ(august.cells[8].kind, kSchoolDay); // Monday 3rd
    EXPECT_EQ(august.cells[36].kind, kSchoolDay); // Monday 31st
    EXPECT_EQ(august.cells[37].kind, QString());

    // February of a leap year ends on the 29th; 2024/02/01 is a Thursday.
    const MonthSheet february = ShowMonth(ctx.master, 2024, 2);
    EXPECT_EQ(february.cells[4].day, 1);
    EXPECT_EQ(february.cells[32].day, 29);
    EXPECT_EQ(february.cells[33].day, 0);
    EXPECT_EQ(february.cells[0].day, 0);
    int holidays = 0;
    for (const SheetCell& cell : february.cells)
        holidays += cell.kind == kHoliday;
    EXPECT_EQ(holidays, 8); // four Saturdays, four Sundays
}

TEST_P(CalendarSheetTest, SavingAMonthTwiceKeepsOneRowPerDay)
{
    MonthSheet sheet = ShowMonth(ctx.master, 2026, 8);
    sheet.cells[cellOfDay(QDate(2026, 8, 3))].kind = kHoliday; // a public holiday clicked
    SaveMonth(ctx.master, sheet);
    QStringList rows = storedMonth("2026/08/");
    ASSERT_EQ(rows.size(), 31);
    EXPECT_EQ(rows[0], "01:7:0"); // Saturday
    EXPECT_EQ(rows[1], "02:1:0"); // Sunday
    EXPECT_EQ(rows[2], "03:2:0"); // Monday, clicked to 休日
    EXPECT_EQ(rows[3], "04:3:1");
    EXPECT_EQ(rows[30], "31:2:1");

    // Shown again: the stored kinds; saved again: the same rows rewritten, none added.
    sheet = ShowMonth(ctx.master, 2026, 8);
    EXPECT_EQ(sheet.cells[cellOfDay(QDate(2026, 8, 3))].kind, kHoliday);
    sheet.cells[cellOfDay(QDate(2026, 8, 3))].kind = kSchoolDay;
    SaveMonth(ctx.master, sheet);
    rows = storedMonth("2026/08/");
    EXPECT_EQ(rows.size(), 31);
    EXPECT_EQ(rows[2], "03:2:1");
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM カレンダー"), 31);
}

TEST_P(CalendarSheetTest, FoundKindsShowAsTheyAreAndASaveKeepsThemUnlessTheDayWasChanged)
{
    storeMonthOfEveryKind(ctx.master);
    const QStringList before = storedMonth("2026/09/");
    MonthSheet sheet = ShowMonth(ctx.master, 2026, 9);
    const int first = cellOfDay(QDate(2026, 9, 1));
    EXPECT_EQ(sheet.cells[first].kind, kSpecialDay);
    EXPECT_EQ(sheet.cells[first + 1].kind, kMockExam);
    EXPECT_EQ(sheet.cells[first + 2].kind, kMockExam);
    EXPECT_EQ(sheet.cells[first + 3].kind, kMockExam);
    EXPECT_EQ(sheet.cells[first + 4].kind, kHoliday);
    EXPECT_EQ(sheet.cells[first + 7].kind, kSchoolDay);

    // Saved without a change: every row as it was, the odd codes and the Null included.
    SaveMonth(ctx.master, sheet);
    EXPECT_EQ(storedMonth("2026/09/"), before);

    // A changed day is stored as it is shown now; a day clicked back to its first kind keeps its code.
    sheet.cells[first].kind = clickedKind(sheet.cells[first].kind);                  // 特殊 → 登校
    sheet.cells[first + 1].kind = clickedKind(clickedKind(sheet.cells[first + 1].kind)); // 模試 → 登校 → 休日
    sheet.cells[first + 4].kind = clickedKind(clickedKind(sheet.cells[first + 4].kind)); // 休日 → 登校 → 休日
    SaveMonth(ctx.master, sheet);
    QStringList expected = before;
    expected[0] = "01:3:1";
    expected[1] = "02:4:0";
    EXPECT_EQ(storedMonth("2026/09/"), expected);
}

TEST_P(CalendarSheetTest, OddStoredRowsNeitherShiftTheMonthNorLeaveTheSheet)
{
    // A wrong weekday on the first row, a gap, two rows for one day, a day of the next month.
    store("2026/10/01", 7, 0);
    store("2026/10/05", 2, 0);
    store("2026/10/05", 2, 1);
    store("2026/11/01", 1, 1);
    const MonthSheet sheet = ShowMonth(ctx.master, 2026, 10);
    // 2026/10/01 is a Thursday: every day in its own weekday cell, the gap filled as a generated day.
    EXPECT_EQ(sheet.cells[4].day, 1);
    EXPECT_EQ(sheet.cells[4].kind, kHoliday);
    EXPECT_EQ(sheet.cells[5].kind, kSchoolDay); // 2nd, no row: a Friday school day
    EXPECT_EQ(sheet.cells[34].day, 31);
    EXPECT_EQ(sheet.cells[35].day, 0);
    SaveMonth(ctx.master, sheet);
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM カレンダー WHERE ymd LIKE '2026/10/%'"), 32);
    // Both rows of the 5th carry the one kind the sheet showed.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(DISTINCT KADO) FROM カレンダー WHERE ymd = '2026/10/05'"), 1);
    EXPECT_EQ(count(ctx.master, "SELECT YOUBI FROM カレンダー WHERE ymd = '2026/10/01'"), 5);
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM カレンダー WHERE ymd LIKE '2026/11/%'"), 1);
}

TEST_P(CalendarSheetTest, AFailedSaveStoresNoneOfTheMonth)
{
    failOnInsert(ctx.master, "カレンダー", "ymd", "2026/08/20", "calendar_fail");
    const MonthSheet sheet = ShowMonth(ctx.master, 2026, 8);
    EXPECT_THROW(SaveMonth(ctx.master, sheet), platform::Failure);
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM カレンダー"), 0);
}

VELMORA_ON_BOTH_ENGINES(CalendarSheetTest);
