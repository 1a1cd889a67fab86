/*
 * Drives the Periodlist window through its widgets. SetUp stores a known row and open starts the
 * window. Helpers find the start and end boxes by object name, type and press Return, click save
 * and read columns back. The tests cover loading, Enter handling and focus moves, and refusals
 * that show a message and focus the bad box. They also cover creating a missing row and going back
 * to the launcher on close. TearDown closes every window and replaces the context before the
 * database fixture tears down.
 */
#include "RecordingStarter.h"
#include "TestDatabases.h"
#include "WindowTesting.h"
#include "windows/PeriodlistWindow.h"
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace periodlist;

class PeriodlistWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // If the base fixture skipped or failed, no SQL is run on connections it may not have set
        // up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Periods 1, 2 and 6 have times and periods 3 to 5 are null. FHM2 carries seconds, so the
        // window must drop them when showing it.
        sql(ctx.master, "UPDATE Periodlist SET FHM1 = '08:50:00', THM1 = '09:40:00', FHM2 = '09:50:30',"
                        " THM2 = '10:40:00', FHM3 = NULL, THM3 = NULL, FHM4 = NULL, THM4 = NULL, FHM5 = NULL,"
                        " THM5 = NULL, FHM6 = '15:00:00', THM6 = '15:50:00'");
    }
    void TearDown() override
    {
        // The windows and the context they were started with go before the databases.
        windowtesting::closeAllWindows();
        program = common::AppContext();
        DbTest::TearDown();
    }
    void open()
    {
        window = startPeriodlist(program);
        // An ASSERT in a helper ends only the helper, so a failed start does not stop the calling
        // test.
        ASSERT_FALSE(window.isNull());
    }
    // Periods count from 1 here, object names from 0: period 1's boxes are JigenF_0 and JigenT_0.
    QLineEdit* start(int period) { return window->findChild<QLineEdit*>(QStringLiteral("JigenF_%1").arg(period - 1)); }
    QLineEdit* end(int period) { return window->findChild<QLineEdit*>(QStringLiteral("JigenT_%1").arg(period - 1)); }
    void enter(QLineEdit* box, const QString& text)
    {
        // Focus comes first so that the box holding focus handles Return, and the focus move that
        // follows can be checked.
        box->setFocus();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    void clickSave() { QTest::mouseClick(window->findChild<QPushButton*>("bt_kosin"), Qt::LeftButton); }
    // Gives NULL for a null column and "no row" for an empty table, so both are visible in a
    // failure.
    QString stored(const QString& column)
    {
        QSqlQuery query = sql(ctx.master, QStringLiteral("SELECT %1 FROM Periodlist").arg(column));
        return query.next() ? (query.value(0).isNull() ? QStringLiteral("NULL") : query.value(0).toString())
                            : QStringLiteral("no row");
    }

    // The starter records the programs the window starts, such as the launcher on close.
    RecordingStarter starter;
    common::AppContext program;
    QPointer<PeriodlistWindow> window;
};

TEST_P(PeriodlistWindowTest, StartShowsTheStoredTimesWithoutSeconds)
{
    open();
    EXPECT_EQ(window->objectName(), "Form1");
    EXPECT_EQ(window->windowTitle(), "Periodlist");
    EXPECT_EQ(window->findChild<QPushButton*>("bt_kosin")->text(), "登録 ");
    EXPECT_EQ(start(1)->text(), "08:50");
    EXPECT_EQ(start(2)->text(), "09:50");
    EXPECT_EQ(end(2)->text(), "10:40");
    EXPECT_EQ(start(3)->text(), "");
    QStringList labels;
    for (auto* label : window->findChildren<QLabel*>())
        if (label->text().endsWith("時限"))
            labels << label->text();
    EXPECT_EQ(labels, (QStringList{"１時限", "２時限", "３時限", "４時限", "５時限", "６時限"}));
    // Tab order: 終了, then start and end of each period, then 登録.
    auto* endButton = window->findChild<QPushButton*>("bt_end");
    // The tab chain runs from the end button through each period's start and end to the save
    // button.
    EXPECT_EQ(endButton->nextInFocusChain(), start(1));
    EXPECT_EQ(end(1)->nextInFocusChain(), start(2));
    EXPECT_EQ(end(6)->nextInFocusChain(), window->findChild<QPushButton*>("bt_kosin"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(PeriodlistWindowTest, EnterRewritesMovesOnOrEmpties)
{
    open();
    // Return rewrites "10:50:45" to "10:50" and moves from a start to its own end.
    enter(start(3), "10:50:45");
    EXPECT_EQ(start(3)->text(), "10:50");
    EXPECT_EQ(window->focusWidget(), end(3));
    enter(end(3), "11:40");
    // Return on an end moves to the next period's start, and after period 6 it wraps to period 1.
    EXPECT_EQ(window->focusWidget(), start(4));
    enter(end(6), "15:55");
    EXPECT_EQ(window->focusWidget(), start(1)); // after period 6, period 1
    // Text that is no time empties the box and keeps focus there, without a message.
    enter(start(4), "abc");
    EXPECT_EQ(start(4)->text(), "");
    EXPECT_EQ(window->focusWidget(), start(4));
    // An emptied start also empties its end, and focus skips that end to the next period's start.
    enter(start(2), "");
    EXPECT_EQ(end(2)->text(), ""); // an empty start empties its end too
    EXPECT_EQ(window->focusWidget(), start(3));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // One save stores every box: period 2 as NULL, the new period 3 start and period 6's new end.
    clickSave();
    EXPECT_EQ(dialogs.messages, QStringList{"更新しました"});
    EXPECT_EQ(stored("FHM2"), "NULL");
    EXPECT_EQ(stored("THM2"), "NULL");
    EXPECT_EQ(stored("FHM3"), "10:50:00");
    EXPECT_EQ(stored("THM6"), "15:55:00");
    EXPECT_EQ(start(3)->text(), "10:50");
}

TEST_P(PeriodlistWindowTest, ATimeTypedWithoutEnterThatIsNoTimeIsRefused)
{
    open();
    // setText bypasses the Return handling, so only the save's own check can catch these boxes.
    start(5)->setText("13:00"); // good, typed without Enter
    end(5)->setText("1350");    // no time, typed without Enter
    clickSave();
    // The refusal shows one message, focuses the bad box and keeps its text. Nothing is written,
    // not even the good period 5 start or unchanged columns.
    EXPECT_EQ(dialogs.messages, QStringList{"５時限の終了時刻が時刻ではありません"});
    EXPECT_EQ(window->focusWidget(), end(5));
    EXPECT_EQ(end(5)->text(), "1350"); // left for the user to mend
    EXPECT_EQ(stored("FHM5"), "NULL");
    EXPECT_EQ(stored("THM1"), "09:40:00");

    end(5)->setText("13:50");
    clickSave();
    EXPECT_EQ(dialogs.messages.last(), "更新しました");
    // Once mended, the untouched good start is stored along with the end.
    EXPECT_EQ(stored("FHM5"), "13:00:00");
    EXPECT_EQ(stored("THM5"), "13:50:00");
}

TEST_P(PeriodlistWindowTest, APeriodThatEndsBeforeItStartsOrOverlapsTheNextIsRefused)
{
    open();
    // An end before its start is refused at that end, and nothing is stored.
    enter(start(3), "11:00");
    enter(end(3), "10:40");
    clickSave();
    EXPECT_EQ(dialogs.messages, QStringList{"３時限の終了時刻を開始時刻より後にしてください"});
    EXPECT_EQ(window->focusWidget(), end(3));
    EXPECT_EQ(stored("FHM3"), "NULL");

    // A 10:30 start overlaps period 2, which ends at 10:40. The refusal names period 2's end and
    // focuses it.
    enter(start(3), "10:30"); // period 2 ends at 10:40
    enter(end(3), "11:20");
    clickSave();
    EXPECT_EQ(dialogs.messages.last(), "２時限の終了時刻が３時限の開始時刻より後です");
    EXPECT_EQ(window->focusWidget(), end(2));
    EXPECT_EQ(stored("FHM3"), "NULL");
    // Each refused save adds exactly one message.
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_P(PeriodlistWindowTest, WithoutARowTheBoxesAreEmptyAndTheSaveCreatesIt)
{
    sql(ctx.master, "DELETE FROM Periodlist");
    open();
    EXPECT_EQ(start(1)->text(), "");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // "8:45" is stored as "08:45:00" in a newly created row.
    enter(start(1), "8:45");
    clickSave();
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM Periodlist"), 1);
    EXPECT_EQ(stored("FHM1"), "08:45:00");
}

TEST_P(PeriodlistWindowTest, EndStartsTheLauncherAndCloses)
{
    open();
    // The end button starts "menu". The window is gone once deferred deletes are delivered.
    QTest::mouseClick(window->findChild<QPushButton*>("bt_end"), Qt::LeftButton);
    EXPECT_EQ(starter.started, QStringList{"menu"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // Closed by its frame: the same way back to the launcher.
    open();
    // Closing by the frame starts the launcher a second time. The window is null here without any
    // flush of deferred deletes.
    windowtesting::closeByFrame(window);
    EXPECT_EQ(starter.started, (QStringList{"menu", "menu"}));
    EXPECT_TRUE(window.isNull());
}

VELMORA_ON_BOTH_ENGINES(PeriodlistWindowTest);
