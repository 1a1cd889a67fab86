/*
 * Drives the timetable window as a user would, with mouse clicks on the weekday buttons and save,
 * and key presses in the period pickers. It checks both what the window shows and what reaches
 * 時間割マスター. Setup seeds three subjects, period times with missing ends, and a Monday row (Kyoubi 2)
 * with three known codes and one code missing from Subjlist. Widgets are found by object name,
 * numbered from zero while periods count from one.
 */
#include "RecordingStarter.h"
#include "TestDatabases.h"
#include "WindowTesting.h"
#include "windows/TimetableWindow.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace timetabler;

class TimetableWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [code, name] : {std::pair{"K01", "国語"}, {"K02", "数学"}, {"K03", "英語"}})
            sql(ctx.master, "INSERT INTO Subjlist (KMNO, KMNA) VALUES (?, ?)",
                {QString::fromUtf8(code), QString::fromUtf8(name)});
        // Period 2 has no start and period 3 has no end.
        sql(ctx.master, "UPDATE Periodlist SET FHM1 = '08:50:00', THM1 = '09:40:00', FHM2 = NULL, FHM3 = '10:50:00',"
                        " THM3 = NULL");
        // Monday: 国語, 数学, 英語, a code gone from Subjlist, nothing, nothing.
        sql(ctx.master, "INSERT INTO 時間割マスター (Kyoubi, \"1jikmno\", \"2jikmno\", \"3jikmno\", \"4jikmno\")"
                        " VALUES (2, 'K01', 'K02', 'K03', 'K99')");
    }
    // Closing every window and resetting the context keeps one test's window and state out of the
    // next.
    void TearDown() override
    {
        windowtesting::closeAllWindows();
        program = common::AppContext();
        DbTest::TearDown();
    }
    void open()
    {
        window = startTimetabler(program);
        ASSERT_FALSE(window.isNull());
    }
    QComboBox* picker(int period) { return window->findChild<QComboBox*>(QStringLiteral("kmcd1_%1").arg(period - 1)); }
    QString span(int period) { return window->findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(period - 1))->text(); }
    QLabel* caption() { return window->findChild<QLabel*>("lb_youbi"); }
    void clickWeekday(int index)
    {
        // Button 0 is Sunday, 1 Monday and 6 Saturday. The stored Kyoubi is the index plus one.
        QTest::mouseClick(window->findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(index)), Qt::LeftButton);
    }
    // The user picks an item with the keyboard, as from the drop-down list.
    void pick(int period, Qt::Key key, int times = 1)
    {
        // The picker needs focus for the key clicks to reach it as user input.
        picker(period)->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(picker(period), key);
    }
    void clickSave() { QTest::mouseClick(window->findChild<QPushButton*>("bt_kosin"), Qt::LeftButton); }
    QStringList shown()
    {
        QStringList texts;
        for (int period = 1; period <= kPeriods; ++period)
            texts << picker(period)->currentText();
        return texts;
    }
    QString stored(int weekday, int period)
    {
        QSqlQuery query = sql(ctx.master, QStringLiteral("SELECT \"%1jikmno\" FROM 時間割マスター WHERE Kyoubi = ?").arg(period),
                              {weekday});
        return query.next() ? (query.value(0).isNull() ? QStringLiteral("NULL") : query.value(0).toString())
                            : QStringLiteral("no row");
    }

    RecordingStarter starter;
    common::AppContext program;
    QPointer<TimetableWindow> window;
};

TEST_P(TimetableWindowTest, StartsOnMondayWithItemsSpansAndStoredSubjects)
{
    open();
    EXPECT_EQ(window->objectName(), "Form1");
    EXPECT_EQ(window->windowTitle(), "timetabler");
    EXPECT_EQ(window->findChild<QPushButton*>("bt_kosin")->text(), "登録 ");
    EXPECT_TRUE(window->findChild<QRadioButton*>("Option1_1")->isChecked());
    EXPECT_EQ(caption()->text(), "月曜日");
    // Captions are black on weekdays, blue on Saturday and red on Sunday.
    EXPECT_EQ(caption()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    for (int period = 1; period <= kPeriods; ++period) {
        QStringList items;
        for (int i = 0; i < picker(period)->count(); ++i)
            items << picker(period)->itemText(i);
        // Every picker starts with the empty item, followed by the Subjlist items.
        EXPECT_EQ(items, (QStringList{"", "K01-国語", "K02-数学", "K03-英語"})) << period;
    }
    // K99 has no item, so period 4 shows empty.
    EXPECT_EQ(shown(), (QStringList{"K01-国語", "K02-数学", "K03-英語", "", "", ""}));
    EXPECT_EQ(span(1), "08:50-09:40");
    EXPECT_EQ(span(2), "");
    EXPECT_EQ(span(3), "10:50-");
    QStringList labels;
    for (auto* label : window->findChildren<QLabel*>())
        if (label->text().endsWith("時間目"))
            labels << label->text();
    // The period labels use full-width digits.
    EXPECT_EQ(labels, (QStringList{"１時間目", "２時間目", "３時間目", "４時間目", "５時間目", "６時間目"}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(TimetableWindowTest, TheEmptyItemClearsAPeriodWhenStored)
{
    open();
    // Home moves to the first item, which is the empty one.
    pick(3, Qt::Key_Home); // 英語 → the empty item
    EXPECT_EQ(picker(3)->currentText(), "");
    clickSave();
    EXPECT_EQ(dialogs.messages, QStringList{"登録しました"});
    EXPECT_EQ(stored(2, 3), "NULL");
    // A period shown empty but not chosen keeps its stored code.
    EXPECT_EQ(stored(2, 4), "K99"); // shown empty but left alone: the code stays
    EXPECT_EQ(stored(2, 1), "K01");

    // Loaded again, period 3 stays empty.
    clickWeekday(2);
    // Switching away and back reloads the weekday from the table.
    clickWeekday(1);
    EXPECT_EQ(shown(), (QStringList{"K01-国語", "K02-数学", "", "", "", ""}));

    // The gone code is cleared only when the user chooses the empty item for it.
    pick(4, Qt::Key_Down);
    pick(4, Qt::Key_Up);
    clickSave();
    EXPECT_EQ(stored(2, 4), "NULL");
}

TEST_P(TimetableWindowTest, AWeekdayWithoutARowIsCreatedByItsFirstSave)
{
    open();
    clickWeekday(6);
    EXPECT_EQ(caption()->text(), "土曜日");
    EXPECT_EQ(caption()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(shown(), (QStringList{"", "", "", "", "", ""}));
    // Two Down presses from the empty item land on K02-数学.
    pick(1, Qt::Key_Down, 2); // K02-数学
    pick(5, Qt::Key_Down);    // K01-国語
    clickSave();
    EXPECT_EQ(dialogs.messages, QStringList{"登録しました"});
    // Saturday, index 6, is stored as Kyoubi 7.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 時間割マスター WHERE Kyoubi = 7"), 1);
    EXPECT_EQ(stored(7, 1), "K02");
    EXPECT_EQ(stored(7, 5), "K01");
    EXPECT_EQ(stored(7, 2), "NULL");
    // After a save the pickers are not reloaded or reset.
    EXPECT_EQ(shown(), (QStringList{"K02-数学", "", "", "", "K01-国語", ""})); // the pickers keep what they show

    clickWeekday(0);
    EXPECT_EQ(caption()->text(), "日曜日");
    EXPECT_EQ(caption()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Unsaved choices are dropped by another weekday's click.
    pick(1, Qt::Key_Down);
    clickWeekday(1);
    // Leaving Sunday drops the unsaved choice, and Sunday still has no row.
    clickWeekday(0);
    EXPECT_EQ(picker(1)->currentText(), "");
    EXPECT_EQ(stored(1, 1), "no row");
}

TEST_P(TimetableWindowTest, WithoutTheSettingsRowTheWindowIsNeverShown)
{
    // Without the 期 row the window is never created. The user gets a message, and the menu
    // launcher is started in its place.
    sql(ctx.master, "DELETE FROM 期");
    EXPECT_EQ(startTimetabler(program), nullptr);
    EXPECT_EQ(dialogs.messages, QStringList{"設定データがありません"});
    EXPECT_EQ(starter.started, QStringList{"menu"});
    EXPECT_EQ(windowtesting::openTopLevelWindow("Form1"), nullptr);
}

TEST_P(TimetableWindowTest, EndStartsTheLauncherAndCloses)
{
    open();
    QTest::mouseClick(window->findChild<QPushButton*>("bt_end"), Qt::LeftButton);
    EXPECT_EQ(starter.started, QStringList{"menu"});
    // The closed window is removed by deferred delete, so posted deletes must run before the
    // QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

VELMORA_ON_BOTH_ENGINES(TimetableWindowTest);
