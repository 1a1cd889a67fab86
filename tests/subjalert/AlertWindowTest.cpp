/*
 * Opens the alert window on seeded K1 data and checks its labels, grid headings, rows and row
 * colours, the card opened by a row click, the hand-over to the launcher and the CSV export. K1
 * plans 30 lessons with a minimum of 20 and 14 held, so a student's margin is attended minus 4.
 * dialogs.fileNames supplies the file dialog's answers in order, while dialogs records the
 * messages shown and the initial paths offered.
 */
#include "RecordingStarter.h"
#include "StudentDataTest.h"
#include "WindowTesting.h"
#include "common/FolderMemory.h"
#include "platform/TextFile.h"
#include "recordcard/routines/CardSelection.h"
#include "windows/AlertWindow.h"
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

class AlertWindowTest : public StudentDataTest {
protected:
    void SetUp() override
    {
        StudentDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The card selection is reset to its default, so no card chosen by an earlier test carries
        // over.
        recordcard::cardSelection() = {};
        addSubject("K1", QStringLiteral("国語"), 30, 20);
    }
    void TearDown() override
    {
        windowtesting::closeAllWindows();
        StudentDataTest::TearDown();
    }
    void listStudent(const QString& number, const QString& name, int attended)
    {
        // An empty name keeps the student out of the master, so the list shows the placeholder
        // name.
        if (!name.isEmpty())
            addStudent(number, name);
        registerFor(number, "K1");
        addTally(number, "K1", 14, attended);
    }
    void open()
    {
        window = new subjalert::AlertWindow(ctx);
        window->show();
        // load() fills the grid, and the tests read it only after this call.
        window->load();
    }
    QTableWidget* grid() { return window->findChild<QTableWidget*>("MSFlexGrid1"); }
    void click(const char* button) { QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton); }
    void clickRow(int row)
    {
        // Clicks the centre of the row's column-1 cell, in the viewport coordinates that
        // mouseClick on the viewport expects.
        const QRect rect = grid()->visualItemRect(grid()->item(row, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QPointer<subjalert::AlertWindow> window;
};

TEST_P(AlertWindowTest, ListsTheStudentsAtRiskAndOpensTheirCard)
{
    listStudent("S01", QStringLiteral("青木"), 6);
    listStudent("S02", QStringLiteral("石田"), 5);
    listStudent("S03", QStringLiteral("上野"), 9); // margin 5: not listed
    open();
    EXPECT_EQ(window->objectName(), QStringLiteral("出席確認"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("出席認証"));
    EXPECT_EQ(window->findChild<QLabel*>("Label2")->text(), QStringLiteral("明細をクリックするとカルテが表示されます "));
    EXPECT_EQ(window->findChild<QLabel*>("Label7")->text(),
              QStringLiteral("よゆうは、最低出席回数まで何回、欠席すると不認定かを示します。2回以下を表示しています"));
    EXPECT_EQ(window->findChild<QPushButton*>("Command3")->text(), QStringLiteral("CSV出力"));
    EXPECT_EQ(window->findChild<QPushButton*>("Command2")->text(), QStringLiteral("終了"));
    EXPECT_EQ(window->findChild<QPushButton*>("Command1")->text(), QStringLiteral("メール送信 "));
    QStringList headings;
    // Headings are read from column 1 on; column 0 is not compared.
    for (int c = 1; c < grid()->columnCount(); ++c)
        headings << grid()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("学籍番号"), QStringLiteral("　氏　名"), QStringLiteral("科目"),
                                     QStringLiteral("科目名"), QStringLiteral("授業"), QStringLiteral("最低"),
                                     QStringLiteral("出席"), QStringLiteral("欠席"), QStringLiteral("残授"),
                                     QStringLiteral("よゆう")}));
    ASSERT_EQ(grid()->rowCount(), 2);
    QStringList second;
    for (int c = 1; c <= 10; ++c)
        second << windowtesting::gridCell(grid(), 1, c);
    EXPECT_EQ(second, (QStringList{"S02", QStringLiteral("石田"), "K1", QStringLiteral("国語"), "30", "20", "5", "9",
                                   "16", "1"}));
    // The expected backgrounds differ by row: white for row 0 and grey 192,192,192 for row 1.
    EXPECT_EQ(grid()->item(0, 4)->background().color(), QColor(255, 255, 255));
    EXPECT_EQ(grid()->item(1, 4)->background().color(), QColor(192, 192, 192));

    clickRow(1);
    // Clicking row 1 opens the card window for S02, found among the top-level windows by its
    // object name.
    QWidget* card = windowtesting::openTopLevelWindow(QStringLiteral("分析2_msg"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QLabel*>("fc_Gno")->text(), "S02");
    EXPECT_EQ(card->findChild<QLabel*>("fc_Gname")->text(), QStringLiteral("石田"));
    EXPECT_TRUE(window->isVisible()); // the list stays usable

    // 終了 returns to the launcher; the card stays open on its own.
    RecordingStarter starter;
    click("Command2");
    // 終了 deletes the window later, and flushing deferred deletes makes the QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(starter.started, QStringList{"menu"});
    EXPECT_TRUE(window.isNull());
    EXPECT_NE(windowtesting::openTopLevelWindow(QStringLiteral("分析2_msg")), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(AlertWindowTest, CsvExport)
{
    listStudent("S01", QStringLiteral("青木"), 6);
    listStudent("99999001", QStringLiteral("先生"), 6);
    // The remembered alert CSV path points into old/, so the file dialog must start in that
    // folder.
    common::SaveFolder(ctx.master, common::AlertCsv, folder.filePath("old/last.csv"));
    open();
    EXPECT_EQ(grid()->rowCount(), 2); // the teacher's card is in the grid

    // Cancelled: nothing written, the remembered folder unchanged.
    dialogs.fileNames.push_back(QString());
    click("Command3");
    // The initial path is the folder of the remembered file, with a trailing slash.
    EXPECT_EQ(dialogs.initialPaths, QStringList{folder.filePath("old/")});
    EXPECT_EQ(common::savedValue(ctx.master, common::AlertCsv), folder.filePath("old/last.csv"));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    const QString path = folder.filePath("alert.csv");
    dialogs.fileNames.push_back(path);
    click("Command3");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("ＣＳＶ出力しました")});
    // A successful write replaces the remembered path with the one just used.
    EXPECT_EQ(common::savedValue(ctx.master, common::AlertCsv), path);
    const auto lines = platform::readTextLines(path, platform::TextEncoding::Cp932);
    ASSERT_EQ(lines.size(), 2u); // heading and S01, no teacher
    EXPECT_TRUE(lines[1].text.startsWith(QStringLiteral("\"S01\",\"青木\"")));

    dialogs.messages.clear();
    // A folder that does not exist makes the write fail, and the failure message is shown instead
    // of the success one.
    dialogs.fileNames.push_back(folder.filePath("missing/folder/alert.csv"));
    click("Command3");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("ＣＳＶ出力できません ")});
}

TEST_P(AlertWindowTest, NothingListedWritesTheHeadingAndSaysSo)
{
    // Attending 10 gives a margin of 6, so nothing is listed.
    listStudent("S01", QStringLiteral("青木"), 10);
    open();
    EXPECT_EQ(grid()->rowCount(), 0);
    const QString path = folder.filePath("empty.csv");
    dialogs.fileNames.push_back(path);
    click("Command3");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("データがありません")});
    const auto lines = platform::readTextLines(path, platform::TextEncoding::Cp932);
    ASSERT_EQ(lines.size(), 1u);
    // The file heading differs from the grid's: 授業数 instead of 授業, for example, and no full-width
    // spaces in the name heading.
    EXPECT_EQ(lines[0].text, QStringLiteral("\"学籍番号\",\"氏名\",\"科目\",\"科目名\",\"授業数\",\"最低数\",\"出席数\",\"欠席数\",\"残授数\",\"よゆう\""));
}

VELMORA_ON_BOTH_ENGINES(AlertWindowTest);
