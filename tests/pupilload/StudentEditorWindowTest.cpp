/*
 * Drives the student editor, opened from the import window's Command4 button, over two stored
 * students. The tests check its captions and list grid, loading a row into the boxes, saving,
 * Enter navigation and deleting, and the cases with no settings row or a row deleted meanwhile.
 * The editor switches between new-entry mode, where bt_act shows 新規 and fgno can be edited, and
 * edit mode, where bt_act is empty and fgno is read-only. Outcomes are read from its controls, the
 * grid rows and the tables.
 */
#include "WindowFixture.h"
#include "windows/ImportWindow.h"
#include <QLabel>
#include <QPointer>

namespace {
// Box names in the column order students() reports, so boxTexts lines up with a stored row.
const QStringList kBoxes = {"fgno", "fGname", "fGkna", "fyobi1", "fmailadd", "fmailaddo1", "fmailaddo2",
                            "fgakunen", "fgakubu", "fgakka"};
} // namespace

class StudentEditorWindowTest : public PupilloadWindowTest {
protected:
    void SetUp() override
    {
        PupilloadWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // 1002 is added before 1001, so the grid has to sort by number itself.
        addStudent({"1002", "鈴木", "ｽｽﾞｷ", "B", "suzuki@x", "p@x", "q@x", "1", "F", "D"});
        // 1001 has only a number, a name and a mail address; its other columns stay Null.
        addStudent({"1001", "山田", QString(), QString(), "yamada@x"});
    }
    QWidget* open()
    {
        // Reaches the editor the way a user does, through the import window's Command4 button.
        importWindow = pupilload::showImportWindow(ctx);
        click(importWindow, QStringLiteral("Command4"));
        editor = openWindow(kEditor);
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    QTableWidget* grid() { return control<QTableWidget>(editor, QStringLiteral("MSFlexGrid1")); }
    QString mode() { return control<QLabel>(editor, QStringLiteral("bt_act"))->text(); }
    bool deleteShown() { return control<QPushButton>(editor, QStringLiteral("bt_del"))->isVisible(); }
    QStringList boxTexts()
    {
        QStringList texts;
        for (const QString& name : kBoxes)
            texts << text(editor, name);
        return texts;
    }

    // QPointer fields read as null if either window is deleted after closing.
    QPointer<pupilload::ImportWindow> importWindow;
    QPointer<QWidget> editor;
};

TEST_P(StudentEditorWindowTest, TheEditorOpensInNewEntryModeWithTheListInNumberOrder)
{
    open();
    EXPECT_EQ(editor->windowTitle(), kEditor);
    EXPECT_EQ(control<QLabel>(editor, QStringLiteral("Label1"))->text(), QStringLiteral("学生マスター"));
    const QList<std::pair<QString, QString>> labels = {
        {"Label3", "学籍番号"}, {"Label4", "氏名"}, {"Label5", "カナ"}, {"Label2", "メールアドレス学生 "},
        {"Label7", "メールアドレス父兄1 "}, {"Label8", "メールアドレス父兄2 "}, {"Label9", "学年"}, {"Label10", "学部"},
        {"Label11", "学科 "}};
    for (const auto& [name, caption] : labels)
        EXPECT_EQ(control<QLabel>(editor, name)->text(), caption) << name.toStdString();
    EXPECT_EQ(control<QPushButton>(editor, QStringLiteral("bt_kosin"))->text(), QStringLiteral("登録 "));
    EXPECT_EQ(control<QPushButton>(editor, QStringLiteral("bt_del"))->text(), QStringLiteral("削除"));
    EXPECT_EQ(control<QPushButton>(editor, QStringLiteral("bt_end"))->text(), QStringLiteral("終了"));
    EXPECT_EQ(text(editor, QStringLiteral("fyobi1n")), QStringLiteral("予備"));
    EXPECT_EQ(mode(), QStringLiteral("新規"));
    EXPECT_TRUE(deleteShown());
    EXPECT_FALSE(control<QLineEdit>(editor, QStringLiteral("fgno"))->isReadOnly());
    // The first heading is empty; the others name the number, name and mail columns.
    EXPECT_EQ(headings(grid()), (QStringList{QString(), QStringLiteral("学籍番号"), QStringLiteral("氏　名"), QStringLiteral("メルアド")}));
    // Each row shows number, name and student mail, ordered by number.
    EXPECT_EQ(gridRows(grid()), (QStringList{QStringLiteral("1001|山田|yamada@x"), QStringLiteral("1002|鈴木|suzuki@x")}));
    // Rows alternate white and grey (192,192,192), starting with white.
    EXPECT_EQ(grid()->item(0, 1)->background().color(), QColor(255, 255, 255));
    EXPECT_EQ(grid()->item(1, 1)->background().color(), QColor(192, 192, 192));
}

TEST_P(StudentEditorWindowTest, AStudentLoadedFromTheListIsEditedAndSavedBackIntoNewEntryMode)
{
    open();
    // Clicking row 1 loads 1002, the second in number order, into the boxes.
    clickCell(grid(), 1, 1);
    EXPECT_EQ(boxTexts(), (QStringList{"1002", "鈴木", "ｽｽﾞｷ", "B", "suzuki@x", "p@x", "q@x", "1", "F", "D"}));
    EXPECT_TRUE(control<QLineEdit>(editor, QStringLiteral("fgno"))->isReadOnly());
    // An empty mode label means edit mode.
    EXPECT_TRUE(mode().isEmpty());
    EXPECT_TRUE(deleteShown());

    control<QLineEdit>(editor, QStringLiteral("fGname"))->setText(QStringLiteral("鈴木 花子"));
    control<QLineEdit>(editor, QStringLiteral("fmailaddo2"))->clear();
    click(editor, QStringLiteral("bt_kosin"));
    // The emptied box writes an empty string, so "q@x" becomes nothing between two "|" rather than
    // "~".
    EXPECT_EQ(students().at(1), QStringLiteral("1002|鈴木 花子|ｽｽﾞｷ|B|suzuki@x|p@x||1|F|D"));
    // After a save the boxes are cleared and the editor returns to new-entry mode, now with delete
    // hidden.
    EXPECT_EQ(boxTexts(), QStringList(kBoxes.size(), QString()));
    EXPECT_EQ(mode(), QStringLiteral("新規"));
    EXPECT_FALSE(deleteShown());
    EXPECT_FALSE(control<QLineEdit>(editor, QStringLiteral("fgno"))->isReadOnly());
    // The grid is reloaded and shows the new name.
    EXPECT_EQ(gridRows(grid()).at(1), QStringLiteral("1002|鈴木 花子|suzuki@x"));

    // A number typed in new-entry mode that is stored already is refused and the boxes stay.
    control<QLineEdit>(editor, QStringLiteral("fgno"))->setText(QStringLiteral("1001"));
    control<QLineEdit>(editor, QStringLiteral("fGname"))->setText(QStringLiteral("別人"));
    click(editor, QStringLiteral("bt_kosin"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("このコードは登録済みです。")});
    EXPECT_EQ(text(editor, QStringLiteral("fGname")), QStringLiteral("別人"));
    // 1001 is left exactly as stored, Nulls included.
    EXPECT_EQ(students().first(), QStringLiteral("1001|山田|~|~|yamada@x|~|~|~|~|~"));
}

TEST_P(StudentEditorWindowTest, EnterWalksTheFieldsToTheSaveButtonAndStoresTheCaption)
{
    open();
    QStringList reached;
    for (const QString& name : kBoxes) {
        QLineEdit* box = control<QLineEdit>(editor, name);
        box->setFocus();
        // Enter moves the focus one box on; the last box hands it to the save button.
        QTest::keyClick(box, Qt::Key_Return);
        reached << (editor->focusWidget() ? editor->focusWidget()->objectName() : QString());
    }
    // Expected: every box but the first, then bt_kosin.
    EXPECT_EQ(reached, kBoxes.mid(1) + QStringList{QStringLiteral("bt_kosin")});

    QLineEdit* caption = control<QLineEdit>(editor, QStringLiteral("fyobi1n"));
    caption->setFocus();
    caption->setText(QStringLiteral("クラス"));
    // Enter in the caption box stores the caption and moves on to the field it names.
    QTest::keyClick(caption, Qt::Key_Return);
    EXPECT_EQ(editor->focusWidget()->objectName(), QStringLiteral("fyobi1"));
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期 WHERE yobin = ?"), {QStringLiteral("クラス")}), 1);
}

TEST_P(StudentEditorWindowTest, DeleteRightAfterOpeningDeletesTheTypedNumberOnceConfirmed)
{
    // Gives 1001 a registration so the test can show that deleting a non-teacher keeps it.
    addRegistration(QStringLiteral("1001"), QStringLiteral("KA"));
    open();
    // The number is typed right after opening, with no row loaded from the grid.
    control<QLineEdit>(editor, QStringLiteral("fgno"))->setText(QStringLiteral("1001"));
    // The first delete is answered No, the second Yes.
    dialogs.answers = {platform::Answer::No, platform::Answer::Yes};
    click(editor, QStringLiteral("bt_del"));
    // After No both students are still stored.
    EXPECT_EQ(students().size(), 2);
    click(editor, QStringLiteral("bt_del"));
    EXPECT_EQ(dialogs.questions, (QStringList{QStringLiteral("本当に削除しますか"), QStringLiteral("本当に削除しますか")}));
    // Both questions default to No.
    EXPECT_EQ(dialogs.defaultButtons, (std::vector{platform::DefaultButton::No, platform::DefaultButton::No}));
    EXPECT_EQ(gridRows(grid()), QStringList{QStringLiteral("1002|鈴木|suzuki@x")});
    EXPECT_EQ(registrations(), QStringList{QStringLiteral("1001|KA|~")}); // not a teacher: registrations stay
    EXPECT_EQ(mode(), QStringLiteral("新規"));
    EXPECT_FALSE(deleteShown());
    EXPECT_TRUE(text(editor, QStringLiteral("fgno")).isEmpty());
}

TEST_P(StudentEditorWindowTest, WithoutASettingsRowTheListStaysEmpty)
{
    sql(ctx.master, QStringLiteral("DELETE FROM 期"));
    open();
    // Opening without a settings row shows one message and fills no rows.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("初期設定ファイルがありません")});
    EXPECT_EQ(grid()->rowCount(), 0);
}

TEST_P(StudentEditorWindowTest, AStudentDeletedMeanwhileIsToldAndTheBoxesStay)
{
    open();
    // Removes the row after the grid was filled, so the grid still lists it.
    sql(ctx.master, QStringLiteral("DELETE FROM 学生マスター WHERE Gno = '1001'"));
    clickCell(grid(), 0, 1);
    // Loading the missing row shows this error, and the editor stays in new-entry mode with an
    // empty number box.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("error 00001")});
    EXPECT_EQ(mode(), QStringLiteral("新規"));
    EXPECT_TRUE(text(editor, QStringLiteral("fgno")).isEmpty());
}

VELMORA_ON_BOTH_ENGINES(StudentEditorWindowTest);
