/*
 * Drives the rebuild window through its date box and buttons and checks what it shows, which
 * messages it raises, whether it hands over to the launcher and whether the window survives. Each
 * test opens one window on the member copy of the fixture context. starter.started lists what was
 * handed to the launcher, and dialogs.messages lists the messages shown. A QPointer tracks the
 * window, so a test can see it deleted after a completed rebuild.
 */
#include "RebuildFixture.h"
#include "RecordingStarter.h"
#include "WindowTesting.h"
#include "windows/RebuildWindow.h"
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class RebuildWindowTest : public RebuildTest, protected windowtesting::OneWindowControls<> {
protected:
    // Closes every window before the base tear-down, so no window is left open on the fixture's
    // state.
    void TearDown() override
    {
        windowtesting::closeAllWindows();
        RebuildTest::TearDown();
    }
    statsweep::RebuildWindow* open()
    {
        // The window is built on this member copy of ctx, not on ctx itself.
        context = ctx;
        window = new statsweep::RebuildWindow(context);
        window->show();
        return window;
    }
    QWidget* windowUnderTest() override { return window; }
    // Return makes the window read the box: a valid date is rewritten zero-padded and its weekday
    // is shown, as the first test checks with 2024/3/5. Without Return the text stays exactly as
    // set.
    void typeDate(const QString& text, bool enter)
    {
        auto* box = control<QLineEdit>("Gymd");
        box->setText(text);
        if (enter)
            QTest::keyClick(box, Qt::Key_Return);
    }
    void click(const QString& button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    common::AppContext context;
    QPointer<statsweep::RebuildWindow> window;
    RecordingStarter starter;
};

TEST_P(RebuildWindowTest, DateBoxShowsItsWeekday)
{
    open(); // today is Monday 2026-06-15
    EXPECT_EQ(window->windowTitle(), "自動更新");
    EXPECT_EQ(control<QLabel>("Label1")->text(), "自動更新 ");
    EXPECT_EQ(control<QLineEdit>("Gymd")->text(), "2026/06/15");
    EXPECT_EQ(control<QLineEdit>("Gyoubi")->text(), "月");
    EXPECT_FALSE(control<QProgressBar>("PB1")->isVisible());
    typeDate("2024/3/5", true);
    EXPECT_EQ(control<QLineEdit>("Gymd")->text(), "2024/03/05");
    EXPECT_EQ(control<QLineEdit>("Gyoubi")->text(), "火");
    // Month 13 is not a date. The text is left as typed, the weekday keeps the 火 of the previous
    // date, and no message is shown.
    typeDate("2024/13/5", true);
    EXPECT_EQ(control<QLineEdit>("Gymd")->text(), "2024/13/5");
    EXPECT_EQ(control<QLineEdit>("Gyoubi")->text(), "火");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(RebuildWindowTest, ABadDateOnlySaysSo)
{
    // An authenticated row is present, so the refusal can only come from the empty date. The
    // statistics dump must not change.
    authenticated("K1", "24/03/05", 1, "1001", 1);
    open();
    const QStringList before = dumpStatistics();
    typeDate("", false);
    click("bt_koshin");
    EXPECT_EQ(dialogs.messages, QStringList{"更新日を入力してください"});
    EXPECT_EQ(dumpStatistics(), before);
    EXPECT_TRUE(window);
}

TEST_P(RebuildWindowTest, AStopIsToldAndTheWindowStays)
{
    open();
    typeDate("2024/03/05", false);
    click("bt_koshin");
    EXPECT_EQ(dialogs.messages, QStringList{"出席認証データがありません"});
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_TRUE(control<QPushButton>("bt_koshin")->isEnabled());
    EXPECT_TRUE(starter.started.isEmpty());
}

TEST_P(RebuildWindowTest, ACompletedRebuildCompactsAndHandsOverToTheLauncher)
{
    authenticated("K1", "24/03/05", 1, "1001", 1);
    open();
    typeDate("2024/3/5", false); // typed without Enter: used as it stands, the weekday stays
    click("bt_koshin");
    EXPECT_EQ(dialogs.messages, QStringList{"終了しました "});
    EXPECT_EQ(starter.started, QStringList{"menu"});
    // The window is destroyed through deferred deletion. Flushing DeferredDelete events lets the
    // QPointer turn null inside the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);

    // The rebuild is committed: read it on a fresh connection, as the program closed its own.
    ctx.attendance = platform::openDatabase(ctx.attendanceConnectionString, "attendance-after");
    // S31 is the last cell of the 31-day window ending 2024-03-05, so the only lesson, on the
    // chosen date with the value 1, lands there.
    EXPECT_EQ(studentCells("1001", "K1"), "S31=1");
    // The fixture's handle is dropped before the named connection is closed, so nothing still uses
    // that connection.
    ctx.attendance = QSqlDatabase();
    platform::closeDatabase("attendance-after");
}

TEST_P(RebuildWindowTest, EndReturnsToTheLauncher)
{
    open();
    click("bt_end");
    EXPECT_EQ(starter.started, QStringList{"menu"});
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// While the rebuild runs the window repaints (a timer gets its turn), but a second press of 更新 starts
// nothing and the window does not close: the rebuild runs once.
TEST_P(RebuildWindowTest, ASecondPressWhileTheRebuildRunsStartsNothing)
{
    authenticated("K1", "24/03/05", 1, "1001", 1);
    open();
    typeDate("2024/3/5", false);
    int turnsWhileRunning = 0;
    // A zero-delay timer can fire only if the rebuild lets the event loop run. Inside it, both
    // buttons must be disabled, the repeated click must do nothing and close() must be refused.
    QTimer::singleShot(0, window, [&] {
        ++turnsWhileRunning;
        EXPECT_FALSE(control<QPushButton>("bt_koshin")->isEnabled());
        EXPECT_FALSE(control<QPushButton>("bt_end")->isEnabled());
        click("bt_koshin");
        EXPECT_FALSE(window->close());
    });
    click("bt_koshin");
    // One turn shows the timer ran during the first click. A single completion message and a
    // single "menu" start show the rebuild ran once.
    EXPECT_EQ(turnsWhileRunning, 1);
    EXPECT_EQ(dialogs.messages, QStringList{"終了しました "});
    EXPECT_EQ(starter.started, QStringList{"menu"});
}

VELMORA_ON_BOTH_ENGINES(RebuildWindowTest);
