/*
 * Tests the launcher window through its buttons. Each of the fifteen listed buttons must hand
 * exactly one program name to the recording starter and then delete the window. The captions and
 * group titles must read as expected, and the end button must close without starting anything. A
 * program the starter reports missing must give one message and leave the window shown. Each test
 * opens its own window through openLauncher and watches it with a QPointer.
 */
#include "RecordingStarter.h"
#include "ScriptedDialogs.h"
#include "menu/routines/LauncherPrograms.h"
#include "menu/windows/LauncherWindow.h"
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window has no parent. The returned QPointer turns null once the window is deleted, which is
// how the tests tell that it closed; a test that keeps it open must delete it itself.
QPointer<menu::LauncherWindow> openLauncher()
{
    auto* window = new menu::LauncherWindow;
    window->show();
    return window;
}

} // namespace

TEST(Launcher, EveryButtonStartsExactlyItsProgramAndClosesTheLauncher)
{
    // Each button's object name is paired with the only program a click on it may start.
    const std::pair<const char*, const char*> expected[] = {
        {"Bt_cardstart", "rollgate"}, {"Command10", "handroll"},  {"Command2", "dayroll"},
        {"Command12", "subjalert"},   {"Command13", "absentwatch"}, {"Command3", "subjroll"},
        {"Command8", "pupilroll"},    {"Command6", "pupilload"},  {"Command4", "enrolload"},
        {"Command9", "初期設定"},     {"bt_koko", "Periodlist"},  {"bt_kamoku", "Subjlist"},
        {"Command5", "timetabler"},   {"Command14", "dbcompact"}, {"Command7", "statsweep"},
    };
    // One recorder spans every click, so the check after the loop proves that no button showed a
    // message.
    ScriptedDialogs dialogs;
    for (const auto& [button, program] : expected) {
        // A fresh starter for each button, so its list holds this click's program alone.
        RecordingStarter starter;
        QPointer<menu::LauncherWindow> window = openLauncher();
        auto* control = window->findChild<QPushButton*>(QString::fromUtf8(button));
        ASSERT_NE(control, nullptr) << button;
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(starter.started, QStringList{QString::fromUtf8(program)}) << button;
        // A window that schedules its own deletion is only gone once posted deferred deletes are
        // delivered. Without this flush the QPointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << button << " left the launcher open";
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(Launcher, CaptionsGroupsAndEndButton)
{
    RecordingStarter starter;
    QPointer<menu::LauncherWindow> window = openLauncher();
    EXPECT_EQ(window->windowTitle(), "menu");
    EXPECT_EQ(window->findChild<QPushButton*>("Bt_cardstart")->text(), QStringLiteral("出席データ取込・承認"));
    EXPECT_EQ(window->findChild<QPushButton*>("Command9")->text(), QStringLiteral("初期設定 "));
    EXPECT_EQ(window->findChild<QPushButton*>("Command7")->text(), QStringLiteral("データ再構築"));
    // This caption is the program name itself. The trailing spaces in other captions belong to the
    // expected text.
    EXPECT_EQ(window->findChild<QPushButton*>("Command10")->text(), "handroll");
    QStringList labels;
    // The titles are compared in order, so the group boxes must be found in this order.
    for (auto* box : window->findChildren<QGroupBox*>())
        labels << box->title();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("通常処理 "), QStringLiteral("随時処理 "),
                                   QStringLiteral("初期処理 "), QStringLiteral("特別処理")}));
    // No button for the calendar, the card programs or the outside program.
    for (const auto& group : menu::launcherGroups())
        for (const auto& button : group.buttons)
            EXPECT_FALSE(QStringList({QStringLiteral("カレンダー"), "cardprint", "tagwriter"}).contains(button.program));

    // Command1 is the end button: it closes the launcher and must leave the starter's list empty.
    QTest::mouseClick(window->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(starter.started.isEmpty());
}

TEST(Launcher, MissingProgramIsReportedAndTheLauncherStaysOpen)
{
    ScriptedDialogs dialogs;
    RecordingStarter starter;
    // Command14 starts dbcompact, so this click hits the missing-program path.
    starter.missing.insert("dbcompact");
    QPointer<menu::LauncherWindow> window = openLauncher();
    QTest::mouseClick(window->findChild<QPushButton*>("Command14"), Qt::LeftButton);
    // Flushing first proves that the window did not schedule its deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("dbcompact"));
    // The window is still alive and unowned, so the test deletes it.
    delete window;
}
