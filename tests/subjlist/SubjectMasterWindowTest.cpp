/*
 * Drives SubjectMasterWindow the way a user would, through real mouse and key events from QTest on
 * controls found by object name. SetUp seeds three subjects in the master, including one whose
 * planned number is Null, then loads and shows the window. Dialog messages, questions, default
 * buttons, file names and answers all go through the fixture's `dialogs`, which records them and
 * replays scripted answers in order. RecordingStarter records which program the window starts when
 * it ends. The tests cover the grid's order and colours, loading a clicked row, saving with
 * refusals and focus, deleting after confirmation, importing a chosen file, transferring and
 * ending.
 */
#include "RecordingStarter.h"
#include "SubjlistFixture.h"
#include "WindowTesting.h"
#include "common/FolderMemory.h"
#include "windows/SubjectMasterWindow.h"
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// OneWindowControls looks controls up under windowUnderTest; a call to control without a type
// argument yields a QLineEdit, which text and setText rely on.
class SubjectMasterWindowTest : public SubjlistTest, protected windowtesting::OneWindowControls<QLineEdit> {
protected:
    void SetUp() override
    {
        SubjlistTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addSubject(QStringLiteral("M01"), QStringLiteral("数学"), 30, 20);
        // A QVariant of double type with no value stores a Null planned number, which the edit box
        // must show as 0.
        addSubject(QStringLiteral("K01"), QStringLiteral("国語"), QVariant(QMetaType::fromType<double>()), 10);
        addSubject(QStringLiteral("E01"), QStringLiteral("英語"), 40, 30);
        window = new subjlist::SubjectMasterWindow(ctx);
        // load is called before show, so the first test can read the grid without any further
        // events.
        window->load();
        window->show();
    }
    void TearDown() override
    {
        // Every window is closed before the base fixture tears down its databases.
        windowtesting::closeAllWindows();
        SubjlistTest::TearDown();
    }
    QWidget* windowUnderTest() override { return window; }
    QString text(const QString& box) { return control(box)->text(); }
    // A real mouse click, so the button's clicked signal fires as it would for a user.
    void click(const QString& button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    QTableWidget* grid() { return control<QTableWidget>(QStringLiteral("MSFlexGrid1")); }
    // Clicks the centre of the row's column 1 cell through the viewport, so the window reacts to
    // an actual click rather than to a selection set in code.
    void clickRow(int row)
    {
        QTableWidget* list = grid();
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Reads only columns 1 (code) and 2 (name) and joins them with '|'; column 0 is never
    // compared.
    QStringList gridRows()
    {
        QStringList rows;
        for (int row = 0; row < grid()->rowCount(); ++row)
            rows << windowtesting::gridCell(grid(), row, 1) + u'|' + windowtesting::gridCell(grid(), row, 2);
        return rows;
    }
    // isVisible is true only while the window itself is shown, which SetUp ensures.
    bool shown(const QString& name) { return control<QWidget>(name)->isVisible(); }

    // A QPointer becomes null once the window is deleted, which the last test relies on.
    QPointer<subjlist::SubjectMasterWindow> window;
    // Records the name of each program the window asks to start.
    RecordingStarter starter;
};

// At start the grid is ordered by code, row 0 is white and row 1 grey, only New is offered, and
// the code box can be typed into.
TEST_P(SubjectMasterWindowTest, StartShowsTheSubjectsByCodeInAlternatingRowsAndANewEntry)
{
    EXPECT_EQ(window->windowTitle(), "Subjlist");
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label1"))->text(), "Subjlist");
    // Some captions end in a space, and the comparison keeps it.
    const std::pair<const char*, const char*> captions[] = {
        {"Command2", "ファイル検索"}, {"Command3", "取込"}, {"Command1", "端末に転送 "}, {"bt_kosin", "登録 "},
        {"bt_del", "削除"},           {"bt_act", "新規"},   {"bt_end", "終了"}};
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(control<QPushButton>(QString::fromUtf8(name))->text(), QString::fromUtf8(caption)) << name;
    EXPECT_EQ(grid()->horizontalHeaderItem(1)->text(), QStringLiteral("科目"));
    EXPECT_EQ(grid()->horizontalHeaderItem(2)->text(), QStringLiteral("科目名"));
    EXPECT_EQ(gridRows(), (QStringList{QStringLiteral("E01|英語"), QStringLiteral("K01|国語"), QStringLiteral("M01|数学")}));
    EXPECT_EQ(grid()->item(0, 1)->background().color(), QColor(Qt::white));
    EXPECT_EQ(grid()->item(1, 2)->background().color(), QColor(192, 192, 192));
    EXPECT_FALSE(shown(QStringLiteral("bt_del")));
    EXPECT_TRUE(shown(QStringLiteral("bt_act")));
    EXPECT_FALSE(control(QStringLiteral("fkmno"))->isReadOnly());
}

// Clicking K01 loads it with the code locked; its Null planned number shows as 0, so a minimum of
// 10 is above it and the first save is refused.
TEST_P(SubjectMasterWindowTest, AClickedSubjectIsEditedAndSavedAndTheEditorStartsAgain)
{
    clickRow(1);
    EXPECT_EQ(text(QStringLiteral("fkmno")), "K01");
    EXPECT_TRUE(control(QStringLiteral("fkmno"))->isReadOnly());
    EXPECT_EQ(text(QStringLiteral("fkmna")), QStringLiteral("国語"));
    EXPECT_EQ(text(QStringLiteral("ftani")), "0"); // no value shows as 0
    EXPECT_EQ(text(QStringLiteral("fsaitei")), "10");
    EXPECT_TRUE(shown(QStringLiteral("bt_del")));
    EXPECT_FALSE(shown(QStringLiteral("bt_act")));

    // A minimum above the planned number is refused; the boxes keep what was typed.
    control(QStringLiteral("fkmna"))->setText(QStringLiteral("現代文"));
    click(QStringLiteral("bt_kosin"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("最低出席回数がちがいます")});
    // After this refusal, focus goes to the minimum box.
    EXPECT_EQ(window->focusWidget(), control(QStringLiteral("fsaitei")));
    EXPECT_EQ(text(QStringLiteral("fkmna")), QStringLiteral("現代文"));
    // The refused save changed nothing, so the planned number is still stored as Null.
    EXPECT_TRUE(subjects().contains(QStringLiteral("K01|国語|<null>|10")));

    // With 35 planned, 10 is no longer above it: the save succeeds, the grid row updates in place
    // and the editor resets.
    control(QStringLiteral("ftani"))->setText(QStringLiteral("35"));
    click(QStringLiteral("bt_kosin"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("更新しました"));
    EXPECT_TRUE(subjects().contains(QStringLiteral("K01|現代文|35|10")));
    EXPECT_EQ(gridRows()[1], QStringLiteral("K01|現代文"));
    for (const char* box : {"fkmno", "fkmna", "ftani", "fsaitei"})
        EXPECT_TRUE(text(QString::fromUtf8(box)).isEmpty()) << box;
    EXPECT_FALSE(control(QStringLiteral("fkmno"))->isReadOnly());
    // After a save, the code box is editable again and has the focus, ready for a new subject.
    EXPECT_EQ(window->focusWidget(), control(QStringLiteral("fkmno")));
    EXPECT_FALSE(shown(QStringLiteral("bt_del")));
    EXPECT_TRUE(shown(QStringLiteral("bt_act")));
}

// Row 2 is M01. A 400-digit planned number, then a 400-digit minimum, are each refused with their
// own message and focus, and nothing is stored.
TEST_P(SubjectMasterWindowTest, ANumberWithTooManyDigitsIsRefusedNamingItsBoxAndNothingIsStored)
{
    const QStringList before = subjects();
    const QString nines(400, u'9'); // read as infinity
    clickRow(2);
    control(QStringLiteral("fkmna"))->setText(QStringLiteral("代数"));
    control(QStringLiteral("ftani"))->setText(nines);
    click(QStringLiteral("bt_kosin"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("授業回数の桁数が多すぎます")});
    EXPECT_EQ(window->focusWidget(), control(QStringLiteral("ftani")));
    EXPECT_EQ(text(QStringLiteral("ftani")), nines); // the boxes keep what was typed, to be corrected
    EXPECT_EQ(text(QStringLiteral("fkmno")), QStringLiteral("M01"));
    EXPECT_EQ(subjects(), before);

    control(QStringLiteral("ftani"))->setText(QStringLiteral("30"));
    control(QStringLiteral("fsaitei"))->setText(nines);
    click(QStringLiteral("bt_kosin"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("最低出席回数の桁数が多すぎます"));
    EXPECT_EQ(window->focusWidget(), control(QStringLiteral("fsaitei")));
    EXPECT_EQ(subjects(), before);

    // A new subject is refused the same way, and corrected it is stored.
    click(QStringLiteral("bt_act"));
    control(QStringLiteral("fkmno"))->setText(QStringLiteral("S01"));
    control(QStringLiteral("ftani"))->setText(QStringLiteral("-") + nines);
    click(QStringLiteral("bt_kosin"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("授業回数の桁数が多すぎます"));
    EXPECT_EQ(subjects(), before);
    control(QStringLiteral("ftani"))->setText(QStringLiteral("12"));
    click(QStringLiteral("bt_kosin"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("更新しました"));
    // Three refusals plus one success make four messages in all.
    EXPECT_EQ(dialogs.messages.size(), 4);
    // The empty name is stored as an empty string (a Null would read "<null>") and the empty
    // minimum as 0.
    EXPECT_TRUE(subjects().contains(QStringLiteral("S01||12|0")));
}

TEST_P(SubjectMasterWindowTest, DeletingAsksFirstAndLeavesNewHiddenUntilTheNextSave)
{
    clickRow(2);
    // Answers are used in order: No for the first question, Yes for the second.
    dialogs.answers = {platform::Answer::No, platform::Answer::Yes};
    click(QStringLiteral("bt_del"));
    // After No, all three subjects remain and M01 stays loaded.
    EXPECT_EQ(subjects().size(), 3);
    EXPECT_EQ(text(QStringLiteral("fkmno")), "M01");

    click(QStringLiteral("bt_del"));
    EXPECT_EQ(dialogs.questions, (QStringList{QStringLiteral("本当に削除しますか"), QStringLiteral("本当に削除しますか")}));
    // Both questions make No the default button.
    EXPECT_EQ(dialogs.defaultButtons, (std::vector{platform::DefaultButton::No, platform::DefaultButton::No}));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("削除しました")});
    EXPECT_EQ(gridRows(), (QStringList{QStringLiteral("E01|英語"), QStringLiteral("K01|国語")}));
    EXPECT_TRUE(text(QStringLiteral("fkmno")).isEmpty());
    // After a deletion both Delete and New are hidden, until a later save brings New back.
    EXPECT_FALSE(shown(QStringLiteral("bt_del")));
    EXPECT_FALSE(shown(QStringLiteral("bt_act")));

    control(QStringLiteral("fkmno"))->setText(QStringLiteral("S01"));
    click(QStringLiteral("bt_kosin"));
    EXPECT_TRUE(shown(QStringLiteral("bt_act")));
}

// New empties the boxes whatever was typed, and a click on a row whose subject was deleted in the
// database shows a fixed error message.
TEST_P(SubjectMasterWindowTest, NewEmptiesTheBoxesAndAClickOnAVanishedSubjectIsTold)
{
    control(QStringLiteral("fkmno"))->setText(QStringLiteral("X"));
    control(QStringLiteral("fsaitei"))->setText(QStringLiteral("3"));
    click(QStringLiteral("bt_act"));
    EXPECT_TRUE(text(QStringLiteral("fkmno")).isEmpty());
    EXPECT_TRUE(text(QStringLiteral("fsaitei")).isEmpty());

    // The grid is not refreshed after this SQL, so row 0 still shows E01 even though its subject
    // is gone.
    sql(ctx.master, QStringLiteral("DELETE FROM Subjlist WHERE KMNO = 'E01'"));
    clickRow(0);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("error 00001")});
    EXPECT_TRUE(text(QStringLiteral("fkmno")).isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("bt_act")));
}

// Return moves focus from the name box to the planned box and then to the minimum box; on the
// minimum box and on the code box, focus stays put.
TEST_P(SubjectMasterWindowTest, EnterMovesFromTheNameToTheNumbersOnly)
{
    control(QStringLiteral("fkmna"))->setFocus();
    QTest::keyClick(control(QStringLiteral("fkmna")), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), control(QStringLiteral("ftani")));
    QTest::keyClick(control(QStringLiteral("ftani")), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), control(QStringLiteral("fsaitei")));
    QTest::keyClick(control(QStringLiteral("fsaitei")), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), control(QStringLiteral("fsaitei")));
    control(QStringLiteral("fkmno"))->setFocus();
    QTest::keyClick(control(QStringLiteral("fkmno")), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), control(QStringLiteral("fkmno")));
}

TEST_P(SubjectMasterWindowTest, AChosenFileIsRememberedImportedAndListed)
{
    // Importing with no file chosen asks for one and puts focus in the path box.
    click(QStringLiteral("Command3"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("科目ファイルを指定してください")});
    EXPECT_EQ(window->focusWidget(), control(QStringLiteral("Text1")));

    // Two CP932 lines with different field counts (three, then two) are both imported.
    writeBytes(QStringLiteral("in/subjects.txt"), cp932(QStringLiteral("H01,保健,10\r\nB01,生物\r\n")));
    dialogs.fileNames = {path(QStringLiteral("in/subjects.txt"))};
    click(QStringLiteral("Command2"));
    EXPECT_EQ(text(QStringLiteral("Text1")), path(QStringLiteral("in/subjects.txt")));
    // The chosen path is saved in the master under SubjectImportFile as soon as it is picked.
    EXPECT_EQ(common::savedValue(ctx.master, common::SubjectImportFile), path(QStringLiteral("in/subjects.txt")));

    click(QStringLiteral("Command3"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("取込みました"));
    EXPECT_TRUE(text(QStringLiteral("Text1")).isEmpty());
    // After the import the grid lists only the two imported codes, in code order.
    EXPECT_EQ(gridRows(), (QStringList{QStringLiteral("B01|生物"), QStringLiteral("H01|保健")}));

    // The next dialog starts in the remembered folder.
    dialogs.fileNames = {QString()};
    click(QStringLiteral("Command2"));
    // The dialog opens in the folder of the remembered file, with a trailing slash.
    EXPECT_EQ(dialogs.initialPaths.last(), path(QStringLiteral("in")) + u'/');
    EXPECT_TRUE(text(QStringLiteral("Text1")).isEmpty());
}

TEST_P(SubjectMasterWindowTest, TransferReportsAndEndReturnsToTheLauncher)
{
    // With the fixture's default root, the first transfer finds no usable folder.
    click(QStringLiteral("Command1"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("初期設定を確認してください")});

    QDir().mkpath(path(QStringLiteral("t/1")));
    writeBytes(QStringLiteral("t/1/出席データ.txt"), "");
    sql(ctx.master, QStringLiteral("UPDATE 期 SET File = ?"), {path(QStringLiteral("t"))});
    click(QStringLiteral("Command1"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("転送しました。次回の同期より端末に転送されます"));
    // The file lists the three seeded subjects in code order.
    EXPECT_EQ(readBytes(QStringLiteral("t/1/kamoku.txt")), cp932(QStringLiteral("E01-英語\r\nK01-国語\r\nM01-数学\r\n")));

    click(QStringLiteral("bt_end"));
    // The window is expected to be gone only once deferred deletions have been processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(starter.started, QStringList{QStringLiteral("menu")});
    EXPECT_TRUE(window.isNull());
}

VELMORA_ON_BOTH_ENGINES(SubjectMasterWindowTest);
