/*
 * Drives the calendar window offscreen on each database engine through its year and month fields,
 * its day and kind boxes and its 更新 and end buttons, and checks both the widgets and the stored
 * カレンダー rows. Each test gets a window opened by startCalendar with the program's own context.
 * Fields are confirmed by pressing Return, so text set without Return stands for unconfirmed
 * input. The sheet runs a week row at a time from Sunday, so August 2026, which starts on a
 * Saturday, fills cells 6 to 36. Messages the window shows are collected in dialogs.messages.
 */
#include "MonthOfEveryKind.h"
#include "RecordingStarter.h"
#include "TableDump.h"
#include "TestDatabases.h"
#include "WindowTesting.h"
#include "windows/CalendarWindow.h"
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace calendar;

class CalendarWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // gtest does not run the test body after a skip or fatal failure in SetUp, so no window is
        // opened then.
        if (IsSkipped() || HasFatalFailure())
            return;
        window = startCalendar(program);
        ASSERT_FALSE(window.isNull());
    }
    void TearDown() override
    {
        // Tears down in reverse of SetUp: first the windows, then the program context they used is
        // replaced by an empty one, then the database fixture.
        windowtesting::closeAllWindows();
        program = common::AppContext();
        DbTest::TearDown();
    }

    // Widgets are found by object name. day(cell) and kind(cell) are the two boxes of a sheet
    // cell, where cell is the week row times seven plus the weekday column, with Sunday as column
    // 0.
    QLineEdit* box(const QString& name) { return window->findChild<QLineEdit*>(name); }
    QLineEdit* day(int cell) { return box(QStringLiteral("Gddx_%1").arg(cell)); }
    QLineEdit* kind(int cell) { return box(QStringLiteral("Gkado_%1").arg(cell)); }
    // Sets the text and presses Return on the box, which is the confirmation the window reacts to;
    // tests that only call setText leave a field unconfirmed.
    void enter(const QString& field, const QString& text)
    {
        box(field)->setFocus();
        box(field)->setText(text);
        QTest::keyClick(box(field), Qt::Key_Return);
    }
    void click(const QString& button) { QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton); }
    void clickKind(int cell) { QTest::mouseClick(kind(cell), Qt::LeftButton); }
    // The text colour of a kind box; 休日 is shown in pure red.
    QColor kindColour(int cell) { return kind(cell)->palette().color(QPalette::Text); }
    // The KADO of the first row found for the date, as text, or "none" when there is no row, so a
    // missing row is told apart from a stored 0.
    QString storedKind(const QString& ymd)
    {
        QSqlQuery query = sql(ctx.master, "SELECT KADO FROM カレンダー WHERE ymd = ?", {ymd});
        return query.next() ? query.value(0).toString() : QStringLiteral("none");
    }

    // Records the programs the window asks to start; the end test expects only "menu".
    RecordingStarter starter;
    common::AppContext program; // the program's own context, opened through its connection files
    // A QPointer turns null once the window is deleted, which the end test reads after flushing
    // deferred deletes.
    QPointer<CalendarWindow> window;
};

TEST_P(CalendarWindowTest, StartsEmptyAndShowsAMonthAfterEnterInBothFields)
{
    EXPECT_EQ(window->objectName(), "form1");
    EXPECT_EQ(window->windowTitle(), "カレンダー");
    EXPECT_EQ(window->focusWidget(), box("Gyyyy"));
    for (int cell = 0; cell < kSheetCells; ++cell) {
        // Before a month is confirmed, every cell is visible and empty, including the cells a
        // month would leave out.
        EXPECT_TRUE(day(cell)->isVisible() && kind(cell)->isVisible()) << cell;
        EXPECT_TRUE(day(cell)->text().isEmpty() && kind(cell)->text().isEmpty()) << cell;
    }

    enter("Gyyyy", "2026");
    // A valid year moves the focus on to the month field.
    EXPECT_EQ(window->focusWidget(), box("Gmm"));
    enter("Gmm", "8");
    // August 2026 begins on a Saturday and fills cells 6 to 36.
    for (int cell = 0; cell < kSheetCells; ++cell) {
        // Cell 6 holds the 1st and cell 36 the 31st, so a shown cell holds cell minus 5; cells
        // outside the month are hidden and empty.
        const bool inMonth = cell >= 6 && cell <= 36;
        EXPECT_EQ(day(cell)->isVisible(), inMonth) << cell;
        EXPECT_EQ(kind(cell)->isVisible(), inMonth) << cell;
        EXPECT_EQ(day(cell)->text(), inMonth ? QString::number(cell - 5) : QString()) << cell;
    }
    // With nothing stored, the kind follows the weekday: Saturday the 1st in cell 6 is 休日 in red,
    // and Monday the 3rd in cell 8 is 登校 in another colour.
    EXPECT_EQ(kind(6)->text(), "休日");
    EXPECT_EQ(kindColour(6), QColor(255, 0, 0));
    EXPECT_EQ(kind(8)->text(), "登校");
    EXPECT_NE(kindColour(8), QColor(255, 0, 0));
    // Day numbers take their colour from the column, not from the kind: Sunday is red and Saturday
    // blue.
    EXPECT_EQ(day(7)->palette().color(QPalette::Text), QColor(255, 0, 0)); // Sunday column
    EXPECT_EQ(day(13)->palette().color(QPalette::Text), QColor(0, 0, 255)); // Saturday column
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(CalendarWindowTest, BadFieldsOnlyMoveTheFocus)
{
    enter("Gyyyy", "abc");
    EXPECT_EQ(window->focusWidget(), box("Gyyyy"));
    enter("Gmm", "13");
    EXPECT_EQ(window->focusWidget(), box("Gmm"));
    enter("Gmm", "8");
    // Confirming a valid month while the year is bad sends the focus back to the year and shows no
    // month.
    EXPECT_EQ(window->focusWidget(), box("Gyyyy")); // the year is no number: focus there, nothing shown
    EXPECT_TRUE(day(6)->text().isEmpty());
    EXPECT_FALSE(window->shownMonth());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(CalendarWindowTest, SaveStoresTheClickedKindsAndEmptiesTheSheet)
{
    // A stored code 3 for Wednesday the 5th (cell 10) must show as 特殊 instead of the weekday's 登校.
    sql(ctx.master, "INSERT INTO カレンダー (ymd, YOUBI, KADO) VALUES ('2026/08/05', 4, 3)");
    enter("Gyyyy", "2026");
    enter("Gmm", "8");
    EXPECT_EQ(kind(10)->text(), "特殊");
    clickKind(10);                      // 特殊 → 登校 (Wednesday 5th)
    clickKind(8);                       // 登校 → 休日 (Monday 3rd)
    clickKind(7);                       // 休日 → 登校 (Sunday 2nd)
    EXPECT_EQ(kind(8)->text(), "休日");
    EXPECT_EQ(kindColour(8), QColor(255, 0, 0));
    EXPECT_EQ(storedKind("2026/08/03"), "none"); // nothing stored before 更新

    click("bt_koshin");
    EXPECT_EQ(dialogs.messages, QStringList{"更新しました"});
    // The save writes a row for each of the 31 days, not only for the three clicked. A clicked 登校
    // is stored as 1, a clicked 休日 as 0, and the untouched Saturday 1st as its generated 0.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM カレンダー"), 31);
    EXPECT_EQ(storedKind("2026/08/02"), "1");
    EXPECT_EQ(storedKind("2026/08/03"), "0");
    EXPECT_EQ(storedKind("2026/08/05"), "1");
    EXPECT_EQ(storedKind("2026/08/01"), "0");

    // The empty sheet: every cell visible and empty, the month field empty with the focus, the year kept.
    EXPECT_EQ(box("Gyyyy")->text(), "2026");
    EXPECT_TRUE(box("Gmm")->text().isEmpty());
    EXPECT_EQ(window->focusWidget(), box("Gmm"));
    for (int cell = 0; cell < kSheetCells; ++cell)
        EXPECT_TRUE(day(cell)->isVisible() && day(cell)->text().isEmpty() && kind(cell)->text().isEmpty()) << cell;

    // The next month by its number alone.
    enter("Gmm", "9");
    // The kept year combines with the newly confirmed month.
    EXPECT_EQ(window->shownMonth(), std::make_pair(2026, 9));
}

TEST_P(CalendarWindowTest, SavingAShownMonthWithoutAClickLeavesItsRowsAsTheyWere)
{
    storeMonthOfEveryKind(ctx.master);
    // Tables dumped before the save; an equal dump after it means the odd codes 7, Null and 2 were
    // written back as they were.
    const QStringList before = dumpTables(ctx);
    enter("Gyyyy", "2026");
    enter("Gmm", "9");
    // September 1st 2026 is a Tuesday, so it sits in cell 2.
    EXPECT_EQ(kind(2)->text(), "特殊"); // Tuesday 1st
    EXPECT_EQ(kind(3)->text(), "模試");
    EXPECT_EQ(kind(4)->text(), "模試");
    EXPECT_EQ(kind(5)->text(), "模試");
    click("bt_koshin");
    EXPECT_EQ(dialogs.messages, QStringList{"更新しました"});
    EXPECT_EQ(dumpTables(ctx), before);
}

TEST_P(CalendarWindowTest, SaveStoresTheShownMonthWhateverTheFieldsHoldByThen)
{
    enter("Gyyyy", "2026");
    enter("Gmm", "8");
    clickKind(8); // Monday 3rd → 休日
    // Changed without Enter: neither September nor 2027 is on the sheet.
    box("Gmm")->setText("9");
    box("Gyyyy")->setText("2027");
    click("bt_koshin");
    EXPECT_EQ(dialogs.messages, QStringList{"更新しました"});
    // Every row belongs to August 2026, the month on the sheet; none belongs to the unconfirmed
    // September or 2027.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM カレンダー WHERE ymd LIKE '2026/08/%'"), 31);
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM カレンダー WHERE ymd NOT LIKE '2026/08/%'"), 0);
    EXPECT_EQ(storedKind("2026/08/03"), "0");

    // A month field that is no number no longer matters once a month is shown.
    enter("Gyyyy", "2026");
    enter("Gmm", "2");
    box("Gmm")->setText("x");
    click("bt_koshin");
    // February 2026 is saved with its 28 days although the month field holds x.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM カレンダー WHERE ymd LIKE '2026/02/%'"), 28);
}

TEST_P(CalendarWindowTest, SaveBeforeAnyMonthStoresNothing)
{
    // Clicking an empty kind box before any month still cycles it, from empty to 登校.
    clickKind(0);
    EXPECT_EQ(kind(0)->text(), "登校");
    box("Gyyyy")->setText("2026");
    click("bt_koshin");
    EXPECT_EQ(window->focusWidget(), box("Gmm")); // month field no number: focus there, no message
    EXPECT_TRUE(dialogs.messages.isEmpty());
    box("Gmm")->setText("8");
    // With a month number but no month shown, the save reports success, stores no row, and empties
    // the sheet and the month field.
    click("bt_koshin");
    EXPECT_EQ(dialogs.messages, QStringList{"更新しました"});
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM カレンダー"), 0);
    EXPECT_TRUE(box("Gmm")->text().isEmpty());
    EXPECT_TRUE(kind(0)->text().isEmpty());
}

TEST_P(CalendarWindowTest, AFailedSaveIsToldAndKeepsTheSheet)
{
    // The insert for 2026/08/20 fails partway through the month.
    failOnInsert(ctx.master, "カレンダー", "ymd", "2026/08/20", "calendar_fail");
    enter("Gyyyy", "2026");
    enter("Gmm", "8");
    clickKind(8);
    click("bt_koshin");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_NE(dialogs.messages[0], "更新しました");
    // No row remains, so the month is saved whole or not at all; the clicked kind and the month
    // field stay for another try.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM カレンダー"), 0);
    EXPECT_EQ(kind(8)->text(), "休日");
    EXPECT_EQ(box("Gmm")->text(), "8");
}

TEST_P(CalendarWindowTest, EndStartsTheLauncherAndCloses)
{
    click("bt_end");
    EXPECT_EQ(starter.started, QStringList{"menu"});
    // The window deletes itself later; delivering the deferred deletes lets the QPointer turn
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// Runs every CalendarWindowTest test once per database engine.
VELMORA_ON_BOTH_ENGINES(CalendarWindowTest);
