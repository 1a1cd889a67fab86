/*
 * Checks the export window's pattern picker and its path into the pattern editor. The picker lists
 * the stored patterns as number-name, bt_henko opens the editor or reuses it, and a focus-in on
 * the picker reloads the list from the table. editorNumber() reports which pattern an open editor
 * shows, or (closed) when none is open.
 */
#include "SubjrollFixture.h"
#include "windows/Navigation.h"
#include <QFocusEvent>
#include <QLabel>

using namespace subjroll;

class PatternExportWindowTest : public SubjrollTest {
protected:
    QWidget* open()
    {
        window = showPatternExport(state);
        picker = control<QComboBox>(window, QStringLiteral("fpt"));
        return window;
    }
    QStringList items()
    {
        QStringList list;
        for (int i = 0; i < picker->count(); ++i)
            list << picker->itemText(i);
        return list;
    }
    void focusPicker()
    {
        // Sending the event straight to the picker runs its focus-in handling without the window
        // needing real focus.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(picker, &focusIn);
    }
    QString editorNumber()
    {
        QWidget* editor = openWindow(QStringLiteral("パターン追加"));
        return editor ? control<QLineEdit>(editor, QStringLiteral("fpt_no"))->text() : QStringLiteral("(closed)");
    }

    QWidget* window = nullptr;
    QComboBox* picker = nullptr;
};

TEST_P(PatternExportWindowTest, TheEditorOpensOnTheChosenPatternOrAnotherAndTheListFollowsItsChanges)
{
    sql(ctx.master, QStringLiteral("INSERT INTO 外部出力パターン (pt_no, pt_name) VALUES (3, NULL)"));
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("外部出力"));
    EXPECT_EQ(control<QLabel>(window, "Label1")->text(), QStringLiteral("外部出力ファイル設定"));
    EXPECT_EQ(control<QPushButton>(window, "bt_henko")->text(), QStringLiteral("パターン追加変更"));
    // A NULL name is listed as empty text after the dash.
    EXPECT_EQ(items(), (QStringList{"1-標準", "3-"}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("1-標準"));

    // A number without a pattern opens the editor on another pattern of the table.
    picker->setEditText(QStringLiteral("8"));
    click(window, "bt_henko");
    EXPECT_EQ(editorNumber(), QStringLiteral("1"));
    // Pressed again while the editor is open: it keeps what it shows.
    choose(picker, 1);
    click(window, "bt_henko");
    EXPECT_EQ(editorNumber(), QStringLiteral("1"));

    QWidget* editor = openWindow(QStringLiteral("パターン追加"));
    typeEnter(editor, "fpt_no", QStringLiteral("4"));
    control<QLineEdit>(editor, "fpt_name")->setText(QStringLiteral("四"));
    click(editor, "bt_koushi");
    click(editor, "Command2");
    EXPECT_EQ(openWindow(QStringLiteral("パターン追加")), nullptr);

    picker->setEditText(QStringLiteral("9-消えた"));
    // The reload brings in pattern 4, added through the editor, while the typed text stays as the
    // current text even though it is no stored pattern.
    focusPicker();
    EXPECT_EQ(items(), (QStringList{"1-標準", "3-", "4-四"}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("9-消えた"));
    EXPECT_TRUE(dialogs.messages == QStringList{QStringLiteral("更新しました")});
}

TEST_P(PatternExportWindowTest, AnEmptyTableIsToldOnTheEditorButtonAndOnAnItemClick)
{
    open();
    // The table is emptied after the window has loaded its list, so the item click and the button
    // each meet an empty table and each show the message once.
    sql(ctx.master, QStringLiteral("DELETE FROM 外部出力パターン"));
    choose(picker, 0);
    click(window, "bt_henko");
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("外部出力パターンが設定されていません"),
                                             QStringLiteral("外部出力パターンが設定されていません")}));
    EXPECT_EQ(openWindow(QStringLiteral("パターン追加")), nullptr);
    // Command3 closes the export window without starting anything.
    click(window, "Command3");
    EXPECT_EQ(openWindow(QStringLiteral("外部出力")), nullptr);
    EXPECT_TRUE(starter.started.isEmpty());
}

VELMORA_ON_BOTH_ENGINES(PatternExportWindowTest);
