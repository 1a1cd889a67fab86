/*
 * Drives AbsenceWindow through its controls: the listing and the opening of a student's card, the
 * threshold change, the CSV export, and the window without a settings row. SetUp gives S01 and S02
 * master rows and adds four day summaries; S04's run of 6 stays below the default threshold.
 * Dialog messages, file names and started programs are recorded by the test instead of being
 * shown.
 */
#include "RecordingStarter.h"
#include "StudentDataTest.h"
#include "WindowTesting.h"
#include "common/FolderMemory.h"
#include "platform/TextFile.h"
#include "recordcard/routines/CardSelection.h"
#include "windows/AbsenceWindow.h"
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

class AbsenceWindowTest : public StudentDataTest {
protected:
    void SetUp() override
    {
        StudentDataTest::SetUp();
        // Nothing more is set up when the base fixture skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The card selection is cleared so one test's choice does not carry into the next.
        recordcard::cardSelection() = {};
        addStudent("S01", QStringLiteral("青木"));
        addStudent("S02", QStringLiteral("石田"));
        addDaySummary("S01", "24/05/04", 9);
        addDaySummary("S02", "24/05/04", 12);
        addDaySummary("S03", "24/05/04", 7);
        addDaySummary("S04", "24/05/04", 6);
    }
    void TearDown() override
    {
        // Windows are closed before the base fixture tears down.
        windowtesting::closeAllWindows();
        StudentDataTest::TearDown();
    }
    void open()
    {
        window = new absentwatch::AbsenceWindow(ctx);
        window->show();
        window->load();
    }
    QTableWidget* grid() { return window->findChild<QTableWidget*>("MSFlexGrid1"); }
    QLineEdit* threshold() { return window->findChild<QLineEdit*>("fhi"); }
    QString thresholdText() { return window->findChild<QLabel*>("fhimsg")->text(); }
    void click(const char* button) { QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton); }
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < grid()->rowCount(); ++r)
            out << windowtesting::gridCell(grid(), r, c);
        return out;
    }
    // QPointer becomes null when the window is deleted, which the Command2 case checks.
    QPointer<absentwatch::AbsenceWindow> window;
};

TEST_P(AbsenceWindowTest, ListsTheLongRunsAndOpensTheCard)
{
    open();
    EXPECT_EQ(window->windowTitle(), "absentwatch");
    EXPECT_EQ(threshold()->text(), "7");
    EXPECT_EQ(thresholdText(), QStringLiteral("7日以上の欠席者を抽出しています"));
    EXPECT_EQ(window->findChild<QPushButton*>("Command4")->text(), QStringLiteral("日に変更"));
    EXPECT_EQ(window->findChild<QLabel*>("Label2")->text(), QStringLiteral("明細をクリックするとカルテが表示されます "));
    QStringList headings;
    for (int c = 1; c < 5; ++c)
        headings << grid()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("学籍番号"), QStringLiteral("　氏　名"),
                                     QStringLiteral("最終出席日"), QStringLiteral("連続欠席数")}));
    // Longest run first: S02 with 12, S01 with 9, S03 with 7; S04's 6 is below the threshold.
    EXPECT_EQ(column(1), (QStringList{"S02", "S01", "S03"}));
    EXPECT_EQ(column(2), (QStringList{QStringLiteral("石田"), QStringLiteral("青木"), QStringLiteral("＊＊　＊＊")}));
    // Each date is 24/05/04 plus 30 days minus the run: a run of 12 gives 24/05/22.
    EXPECT_EQ(column(3), (QStringList{"24/05/22", "24/05/25", "24/05/27"}));
    EXPECT_EQ(column(4), (QStringList{"12", "9", "7"}));
    EXPECT_EQ(grid()->item(1, 2)->background().color(), QColor(192, 192, 192));

    // Clicking S01's number cell, in the second row, opens that student's card window.
    const QRect rect = grid()->visualItemRect(grid()->item(1, 1));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rect.center());
    QWidget* card = windowtesting::openTopLevelWindow(QStringLiteral("分析2_msg"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QLabel*>("fc_Gno")->text(), "S01");

    RecordingStarter starter;
    click("Command2");
    // Deferred deletes are run so that the closed window is really gone before window is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(starter.started, QStringList{"menu"});
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(AbsenceWindowTest, ChangingTheThreshold)
{
    sql(ctx.master, "UPDATE 期 SET absentwatchhi = '9'");
    open();
    // With 9 stored, S03's run of 7 is out.
    EXPECT_EQ(column(1), (QStringList{"S02", "S01"}));

    threshold()->setText("32");
    click("Command4");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("日数の範囲は7～31を入力してください")});
    threshold()->setText("");
    click("Command4");
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("変更する日数を入力してください"));
    // Both refusals leave the stored value, the label and the grid as they were.
    EXPECT_EQ(value(ctx.master, "SELECT absentwatchhi FROM 期").toString(), "9");
    EXPECT_EQ(thresholdText(), QStringLiteral("9日以上の欠席者を抽出しています"));
    EXPECT_EQ(column(1), (QStringList{"S02", "S01"}));

    dialogs.messages.clear();
    threshold()->setText("7");
    click("Command4");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(value(ctx.master, "SELECT absentwatchhi FROM 期").toString(), "7");
    EXPECT_EQ(thresholdText(), QStringLiteral("7日以上の欠席者を抽出しています"));
    // Accepting 7 stores it and reloads the label and the grid, which brings S03 back.
    EXPECT_EQ(column(1), (QStringList{"S02", "S01", "S03"}));
}

TEST_P(AbsenceWindowTest, CsvTakesTheBoxAsItStands)
{
    common::SaveFolder(ctx.master, common::AbsenceListCsv, folder.filePath("old/last.csv"));
    open();
    // An empty name cancels the dialog: the dialog opens in the folder saved last, and the saved
    // path stays.
    dialogs.fileNames.push_back(QString());
    click("Command3");
    EXPECT_EQ(dialogs.initialPaths, QStringList{folder.filePath("old/")});
    EXPECT_EQ(common::savedValue(ctx.master, common::AbsenceListCsv), folder.filePath("old/last.csv"));

    // Edited without 日に変更: the grid stays, the CSV takes the edited value.
    threshold()->setText("10");
    const QString path = folder.filePath("absent.csv");
    dialogs.fileNames.push_back(path);
    click("Command3");
    // The grid still has the three rows of threshold 7.
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("ＣＳＶ出力しました")});
    EXPECT_EQ(common::savedValue(ctx.master, common::AbsenceListCsv), path);
    const auto lines = platform::readTextLines(path, platform::TextEncoding::Cp932);
    ASSERT_EQ(lines.size(), 2u);
    // Only S02, with 12, reaches 10; lines[0] is the header.
    EXPECT_EQ(lines[1].text, QStringLiteral("\"S02\",\"石田\",\"24/05/22\",\"12\""));

    // Nobody at the threshold: no file, no message.
    dialogs.messages.clear();
    threshold()->setText("31");
    const QString none = folder.filePath("none.csv");
    dialogs.fileNames.push_back(none);
    click("Command3");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(none));
}

TEST_P(AbsenceWindowTest, WithoutTheSettingsRowTheWindowStaysEmpty)
{
    sql(ctx.master, "DELETE FROM 期");
    open();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("初期設定ファイルがありません")});
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(threshold()->text(), "");
    // Changing the threshold without the row gives the same message again.
    threshold()->setText("10");
    click("Command4");
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("初期設定ファイルがありません"));
}

VELMORA_ON_BOTH_ENGINES(AbsenceWindowTest);
