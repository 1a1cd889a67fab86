/*
 * Drives the import window through its controls, found by object name, on a database that holds
 * two subjects. The tests cover the captions, the paired check boxes, the file choice, both
 * imports, the preview and editor windows and the end button. Results are read back from the texts
 * collected in dialogs.messages, from students() and registrations(), and from the windows
 * openWindow finds. SetUp stores the subjects before it shows the window, and the first test then
 * expects them in the picker sorted by code: EN before KA, although KA was added first.
 */
#include "WindowFixture.h"
#include "common/FolderMemory.h"
#include "windows/ImportWindow.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

namespace {
// Object name the import window is found by; after the end button openWindow must no longer find
// it.
const QString kWindow = QStringLiteral("pupilload1");
// Name the preview window is found by, and also the title it is expected to show.
const QString kPreview = QStringLiteral("学生データ表示");
} // namespace

class ImportWindowTest : public PupilloadWindowTest {
protected:
    void SetUp() override
    {
        PupilloadWindowTest::SetUp();
        // Stops here when the base setup skipped or failed fatally, so no subject is written and
        // no window is shown on a fixture that did not come up.
        if (IsSkipped() || HasFatalFailure())
            return;
        addSubject(QStringLiteral("KA"), QStringLiteral("化学"));
        addSubject(QStringLiteral("EN"), QStringLiteral("英語"));
        // Runs after both subjects exist, so the picker can list them.
        window = pupilload::showImportWindow(ctx);
    }
    QCheckBox* box(const QString& name) { return control<QCheckBox>(window, name); }
    QComboBox* picker() { return control<QComboBox>(window, QStringLiteral("fkamoku")); }
    // Types the path straight into Text1 without going through the file dialog.
    void setFile(const QString& path) { control<QLineEdit>(window, QStringLiteral("Text1"))->setText(path); }

    // A QPointer reads as null once the window is deleted, instead of dangling after a close.
    QPointer<pupilload::ImportWindow> window;
};

TEST_P(ImportWindowTest, TheWindowOpensWithItsTextsTheSubjectsAndTheDefaultBoxes)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("pupilload"));
    const QList<std::pair<QString, QString>> texts = {
        {"Label1", "pupilload"}, {"Label7", "簡易登録"}, {"Label2", "（学生マスターと履修データー同時登録をする場合）"},
        {"Label5", "文字コード"}, {"Label6", "区切文字"}, {"Label4", "（上記ファイル名も入力が必要です）"}, {"Label3", "科目"}};
    // Each failure is tagged with the control's name so a wrong caption can be found among the
    // seven labels.
    for (const auto& [name, caption] : texts)
        EXPECT_EQ(control<QLabel>(window, name)->text(), caption) << name.toStdString();
    const QList<std::pair<QString, QString>> buttons = {{"Command3", "終了"}, {"Command1", "ファイル検索"}, {"Command2", "取込"},
                                                        {"Command4", "学生マスター修正 "}, {"Command6", "データ確認 "},
                                                        {"Command5", "簡易取込"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(control<QPushButton>(window, name)->text(), caption) << name.toStdString();
    // Check1/Check2 pick the encoding and Check3/Check4 pick the separator, as the labels Label5
    // and Label6 caption them.
    EXPECT_EQ(box(QStringLiteral("Check1"))->text(), QStringLiteral("UTF-8,16"));
    EXPECT_EQ(box(QStringLiteral("Check2"))->text(), QStringLiteral("SJIS"));
    EXPECT_EQ(box(QStringLiteral("Check3"))->text(), QStringLiteral("タブ"));
    EXPECT_EQ(box(QStringLiteral("Check4"))->text(), QStringLiteral("カンマ"));
    QStringList items;
    for (int i = 0; i < picker()->count(); ++i)
        items << picker()->itemText(i);
    // The items come out ordered by code, "code-name", whatever order the subjects were inserted
    // in.
    EXPECT_EQ(items, (QStringList{QStringLiteral("EN-英語"), QStringLiteral("KA-化学")}));
    // No subject is chosen at first, so a simple import needs a pick or a typed code.
    EXPECT_TRUE(picker()->currentText().isEmpty());
}

TEST_P(ImportWindowTest, EachPairOfBoxesKeepsExactlyOneTicked)
{
    // Builds one character per box in the order Check1..Check4, e.g. "1010" means UTF-8,16 and tab
    // are ticked.
    const auto ticks = [&] {
        QString state;
        for (const char* name : {"Check1", "Check2", "Check3", "Check4"})
            state += box(QString::fromLatin1(name))->isChecked() ? u'1' : u'0';
        return state;
    };
    EXPECT_EQ(ticks(), QStringLiteral("1010"));
    // Traced from 1010: clicking the unticked Check2 takes the tick (0110); clicking the ticked
    // Check2 hands it back to Check1 (1010); Check1 gives it to Check2 (0110); Check4 takes it
    // from Check3 (0101); Check3 takes it back (0110); the ticked Check3 passes it to Check4
    // (0101).
    const QList<std::pair<QString, QString>> steps = {{"Check2", "0110"}, {"Check2", "1010"}, {"Check1", "0110"},
                                                      {"Check4", "0101"}, {"Check3", "0110"}, {"Check3", "0101"}};
    for (const auto& [name, expected] : steps) {
        QTest::mouseClick(box(name), Qt::LeftButton);
        EXPECT_EQ(ticks(), expected) << "after " << name.toStdString();
    }
}

TEST_P(ImportWindowTest, TheChosenFileIsShownAndRemembered)
{
    // Remembers an earlier file so the dialog's starting folder can be checked.
    common::SaveFolder(ctx.master, common::StudentImportFile, QStringLiteral("/data/in/old.txt"));
    // The first dialog returns a path; the second returns an empty name, which stands for the user
    // cancelling.
    dialogs.fileNames = {QStringLiteral("/data/new/students.txt"), QString()};
    click(window, QStringLiteral("Command1"));
    // The dialog opens in the folder of the remembered file, with the trailing slash kept.
    EXPECT_EQ(dialogs.initialPaths.first(), QStringLiteral("/data/in/"));
    EXPECT_EQ(text(window, QStringLiteral("Text1")), QStringLiteral("/data/new/students.txt"));
    EXPECT_EQ(common::savedValue(ctx.master, common::StudentImportFile), QStringLiteral("/data/new/students.txt"));
    click(window, QStringLiteral("Command1")); // cancelled: nothing changes
    EXPECT_EQ(text(window, QStringLiteral("Text1")), QStringLiteral("/data/new/students.txt"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(ImportWindowTest, TheFullImportEmptiesTheFileBoxOnlyWhenItImported)
{
    // With Text1 empty, each of these three buttons refuses with the same message and puts the
    // focus back in Text1, which gives the first three expected messages.
    for (const QString& button : {QStringLiteral("Command2"), QStringLiteral("Command5"), QStringLiteral("Command6")}) {
        click(window, button);
        EXPECT_EQ(window->focusWidget(), control<QLineEdit>(window, QStringLiteral("Text1")));
    }
    const QString broken = writeFile(QStringLiteral("broken.txt"), importfiles::cp932({QStringLiteral("1001")}));
    setFile(broken);
    click(window, QStringLiteral("Command2"));
    EXPECT_EQ(text(window, QStringLiteral("Text1")), broken);
    // A number and a name are enough for the full import; after success the box is emptied.
    setFile(writeFile(QStringLiteral("good.txt"), importfiles::cp932({QStringLiteral("1001,山田")})));
    click(window, QStringLiteral("Command2"));
    EXPECT_TRUE(text(window, QStringLiteral("Text1")).isEmpty());
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("学生データを指定してください"),
                                             QStringLiteral("学生データを指定してください"),
                                             QStringLiteral("学生データを指定してください"),
                                             QStringLiteral("取込データが違います（1行目）"), QStringLiteral("取込みました")}));
    // Only Gno and gname come from the file; the other eight columns stay Null, shown as "~".
    EXPECT_EQ(students(), QStringList{QStringLiteral("1001|山田|~|~|~|~|~|~|~|~")});
}

TEST_P(ImportWindowTest, TheSimpleImportReadsUtf16UntilSjisIsTicked)
{
    const QString file = writeFile(QStringLiteral("sjis.txt"), importfiles::cp932({QStringLiteral("1001,山田")}));
    setFile(file);
    // Index 1 is "KA-化学" because the items are sorted by code.
    picker()->setCurrentIndex(1);
    // Check1 is ticked by default, so this CP932 file is read as UTF-16 and refused at its first
    // line.
    click(window, QStringLiteral("Command5"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("取込データが違います（1行目）\n"
                                                           "文字を読み取れません（UTF-16の文字ではありません）")});
    // A refused import keeps the chosen subject.
    EXPECT_EQ(picker()->currentText(), QStringLiteral("KA-化学"));
    EXPECT_TRUE(registrations().isEmpty());

    // Ticking SJIS makes the same file readable as CP932.
    QTest::mouseClick(box(QStringLiteral("Check2")), Qt::LeftButton);
    click(window, QStringLiteral("Command5"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("取込みました"));
    // The code before "-" is stored as Kamoku, with no score yet.
    EXPECT_EQ(registrations(), QStringList{QStringLiteral("1001|KA|~")});
    EXPECT_TRUE(text(window, QStringLiteral("Text1")).isEmpty());
    // After success both the file box and the subject are cleared, so the next run must set them
    // again.
    EXPECT_TRUE(picker()->currentText().isEmpty());

    // A typed subject without "-" is taken whole.
    setFile(file);
    // The picker accepts typed text; "NEW" is used as the code, and the KA row from the run before
    // stays.
    picker()->setEditText(QStringLiteral("NEW"));
    click(window, QStringLiteral("Command5"));
    EXPECT_EQ(registrations(), (QStringList{QStringLiteral("1001|KA|~"), QStringLiteral("1001|NEW|~")}));
}

TEST_P(ImportWindowTest, ThePreviewShowsTheLinesAsReadAndIsRefilledOnlyWhenOpenedAnew)
{
    // A quoted line, a line with three fields, an empty line, then a line that comes after the
    // empty one.
    const QString file = writeFile(QStringLiteral("preview.txt"),
                                   importfiles::utf16({QStringLiteral("\"1001\",\"山田\""), QStringLiteral("1002,鈴木,A"),
                                                       QString(), QStringLiteral("1003,読まない")}));
    setFile(file);
    click(window, QStringLiteral("Command6"));
    QWidget* preview = openWindow(kPreview);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), kPreview);
    auto* grid = control<QTableWidget>(preview, QStringLiteral("MSFlexGrid1"));
    EXPECT_EQ(headings(grid), (QStringList{QString(), QStringLiteral("学生データ")}));
    // Lines are shown as read, quotes kept, and reading stops at the empty line, so the fourth
    // line never appears.
    EXPECT_EQ(gridRows(grid), (QStringList{QStringLiteral("\"1001\",\"山田\""), QStringLiteral("1002,鈴木,A")}));

    // Rewrites the file while the preview is still open.
    importfiles::writeBytes(file, importfiles::utf16({QStringLiteral("9999,別")}));
    click(window, QStringLiteral("Command6"));
    // Clicking again brings back the same window without rereading the file: it still has two
    // rows.
    EXPECT_EQ(openWindow(kPreview), preview);
    EXPECT_EQ(gridRows(grid).size(), 2);

    preview->close();
    // After a close, the next click builds a new preview from the file as it is now.
    click(window, QStringLiteral("Command6"));
    QWidget* again = openWindow(kPreview);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(gridRows(control<QTableWidget>(again, QStringLiteral("MSFlexGrid1"))), QStringList{QStringLiteral("9999,別")});
    // Previewing never shows a message, not even after the file changed.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(ImportWindowTest, TheEditorOpensOnceAndTheEndButtonReturnsToTheLauncher)
{
    click(window, QStringLiteral("Command4"));
    QWidget* editor = openWindow(kEditor);
    ASSERT_NE(editor, nullptr);
    // A second click must not open a second editor; the loop counts visible top-level widgets
    // named kEditor.
    click(window, QStringLiteral("Command4"));
    int editors = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        editors += widget->objectName() == kEditor && widget->isVisible();
    EXPECT_EQ(editors, 1);

    // The end button starts "menu" and closes the import window.
    click(window, QStringLiteral("Command3"));
    EXPECT_EQ(starter.started, QStringList{QStringLiteral("menu")});
    EXPECT_EQ(openWindow(kWindow), nullptr);
    EXPECT_EQ(openWindow(kEditor), editor); // the editor keeps the program running
}

// TEST_P cases only run once the suite is instantiated; this macro does that for the suite.
VELMORA_ON_BOTH_ENGINES(ImportWindowTest);
