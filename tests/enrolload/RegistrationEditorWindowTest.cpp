/*
 * Tests the window that edits one subject's 履修データ. SetUp adds subjects KA and EN, students 1001 to
 * 1003 (1003 without a name) and 9999901 with grade 99. It also adds four KA registrations, one of
 * them for 2000, a number missing from the student master, and then shows and loads the window.
 * The grid holds rows only once a subject is chosen in the picker. The tests cover the listing,
 * the student-number box, adding a registration, dropping and restoring one on its 履修 cell, and
 * typing scores into the score cell's editor.
 */
#include "EnrolloadFixture.h"
#include "windows/RegistrationEditorWindow.h"
#include <QComboBox>
#include <QLabel>
#include <QPointer>

class RegistrationEditorWindowTest : public EnrolloadTest {
protected:
    void SetUp() override
    {
        EnrolloadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addSubject(QStringLiteral("KA"), QStringLiteral("化学"));
        addSubject(QStringLiteral("EN"), QStringLiteral("英語"));
        addStudent(QStringLiteral("1001"), QStringLiteral("山田"));
        addStudent(QStringLiteral("1002"), QStringLiteral("鈴木"));
        addStudent(QStringLiteral("1003"), QString());
        addStudent(QStringLiteral("9999901"), QStringLiteral("先生"), QStringLiteral("99"));
        addRegistration(QStringLiteral("1002"), QStringLiteral("KA"), 70);
        addRegistration(QStringLiteral("1001"), QStringLiteral("KA"));
        addRegistration(QStringLiteral("1003"), QStringLiteral("KA"), 55);
        addRegistration(QStringLiteral("2000"), QStringLiteral("KA")); // not in the student master
        window = new enrolload::RegistrationEditorWindow(ctx);
        window->show();
        window->load();
    }
    QComboBox* picker() { return control<QComboBox>(window, QStringLiteral("fkamoku")); }
    QTableWidget* grid() { return control<QTableWidget>(window, QStringLiteral("MSFlexGrid1")); }
    QLineEdit* editor() { return control<QLineEdit>(window, QStringLiteral("Text1")); }
    QLineEdit* box(const char* name) { return control<QLineEdit>(window, QString::fromLatin1(name)); }
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted here to act as one.
    void choose(int index)
    {
        picker()->setCurrentIndex(index);
        emit picker()->activated(index);
    }
    // Types on the grid's current cell, then into the editor if it opened, then the final key.
    void typeOnCell(int row, int column, const QString& text, Qt::Key last = Qt::Key_Return)
    {
        grid()->setCurrentCell(row, column);
        grid()->setFocus();
        QTest::keyClick(grid(), text.at(0).toLatin1());
        if (editor()->isVisible()) {
            QTest::keyClicks(editor(), text.mid(1));
            QTest::keyClick(editor(), last);
        }
    }
    QPointer<enrolload::RegistrationEditorWindow> window;
};

TEST_P(RegistrationEditorWindowTest, ASubjectListsItsRegistrationsInNumberOrder)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("履修マスター修正"));
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("Label1"))->text(), QStringLiteral("履修マスター"));
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("Label5"))->text(),
              QStringLiteral("履修をはずすには、一覧の履修項目をクリックしてください。"));
    EXPECT_EQ(control<QPushButton>(window, QStringLiteral("bt_kosin"))->text(), QStringLiteral("追加"));
    EXPECT_EQ(control<QPushButton>(window, QStringLiteral("bt_end"))->text(), QStringLiteral("終了"));
    // Index 0 is EN and index 1 is KA, each shown as code-name.
    EXPECT_EQ(picker()->itemText(0), QStringLiteral("EN-英語"));
    EXPECT_EQ(gridRows(grid()), QStringList{QStringLiteral("|||")}); // blank until a subject is chosen
    // Clicking the 履修 cell of the blank row removes no registration: the four from SetUp remain.
    clickCell(grid(), 0, 3);
    EXPECT_EQ(registrations().size(), 4);

    choose(1);
    QStringList headings;
    for (int column = 1; column < 5; ++column)
        headings << grid()->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("学籍番号"), QStringLiteral("氏名"), QStringLiteral("履修"), QStringLiteral("得点")}));
    // Ordered by student number; 1003 has no name and shows an empty one, and 2000, missing from
    // the student master, shows asterisks.
    EXPECT_EQ(gridRows(grid()), (QStringList{QStringLiteral("1001|山田|履修|"), QStringLiteral("1002|鈴木|履修|70"),
                                             QStringLiteral("1003||履修|55"), QStringLiteral("2000|************|履修|")}));
    EXPECT_EQ(grid()->item(0, 1)->background().color(), QColor(255, 255, 255));
    // The number cells are white and the score column grey.
    EXPECT_EQ(grid()->item(1, 4)->background().color(), QColor(192, 192, 192));

    choose(0);
    EXPECT_EQ(grid()->rowCount(), 0);
    // With KA gone from Subjlist, choosing it again shows the message and leaves the grid empty.
    sql(ctx.master, QStringLiteral("DELETE FROM Subjlist WHERE KMNO = 'KA'"));
    choose(1);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Subjlistがありません")});
    EXPECT_EQ(grid()->rowCount(), 0);
}

TEST_P(RegistrationEditorWindowTest, TheNumberBoxShowsTheNameOrSaysWhatIsMissing)
{
    // Presses Return in the number box. 1001 before a subject is chosen asks for one and moves
    // focus to the picker; an empty number asks for one and keeps focus; the unknown 5555 clears
    // the name box's old text; 1002 fills in its name without a message.
    const auto enter = [&](const QString& number) {
        box("fgno")->setText(number);
        box("fgno")->setFocus();
        QTest::keyClick(box("fgno"), Qt::Key_Return);
    };
    enter(QStringLiteral("1001"));
    EXPECT_EQ(window->focusWidget(), picker());
    choose(1);
    box("fgname")->setText(QStringLiteral("前の名前"));
    enter(QString());
    EXPECT_EQ(window->focusWidget(), box("fgno"));
    enter(QStringLiteral("5555"));
    EXPECT_TRUE(box("fgname")->text().isEmpty());
    enter(QStringLiteral("1002"));
    EXPECT_EQ(box("fgname")->text(), QStringLiteral("鈴木"));
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("科目を選択してください"), QStringLiteral("学籍番号を入力してください"),
                                             QStringLiteral("学生未登録です。学生マスターを登録してから、再入力してください")}));
}

TEST_P(RegistrationEditorWindowTest, AddingRegistersWithoutScoreAndARepeatIsToldAndStillRefills)
{
    choose(1);
    box("fgno")->setText(QStringLiteral("9999901")); // a teacher may be added
    // Added with no score, listed last in the grid, and the number box emptied.
    click(window, QStringLiteral("bt_kosin"));
    EXPECT_TRUE(registrations().contains(QStringLiteral("9999901|KA|~")));
    EXPECT_EQ(gridRows(grid()).last(), QStringLiteral("9999901|先生|履修|"));
    EXPECT_TRUE(box("fgno")->text().isEmpty());

    box("fgno")->setText(QStringLiteral("1002"));
    // 1002 is already registered for KA: the message, both boxes cleared, and the count stays at
    // five (the four plus 9999901).
    click(window, QStringLiteral("bt_kosin"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("履修データは、すでに登録済みです")});
    EXPECT_TRUE(box("fgno")->text().isEmpty());
    EXPECT_TRUE(box("fgname")->text().isEmpty());
    EXPECT_EQ(registrations().size(), 5);

    box("fgno")->setText(QStringLiteral("7777"));
    // An unknown number: the message, focus back on the box, and nothing added.
    click(window, QStringLiteral("bt_kosin"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("学生未登録です。学生マスターを登録してから、再入力してください"));
    EXPECT_EQ(window->focusWidget(), box("fgno"));
    EXPECT_EQ(registrations().size(), 5);
}

TEST_P(RegistrationEditorWindowTest, TheRegisteredCellDropsAndRestoresTheRegistrationWithItsScore)
{
    choose(1);
    // The first click deletes the registration while the grid keeps its 70; the second reinserts
    // it with the score still in the grid.
    clickCell(grid(), 1, 3);
    EXPECT_EQ(gridRows(grid()).at(1), QStringLiteral("1002|鈴木||70"));
    EXPECT_FALSE(registrations().contains(QStringLiteral("1002|KA|70")));
    clickCell(grid(), 1, 3);
    // A drop undone in the editor loses nothing: the score is stored again, and the list shows it.
    EXPECT_TRUE(registrations().contains(QStringLiteral("1002|KA|70")));
    EXPECT_EQ(gridRows(grid()).at(1), QStringLiteral("1002|鈴木|履修|70"));
    clickCell(grid(), 1, 1); // other cells do nothing
    EXPECT_EQ(registrations().size(), 4);

    // A score typed in the editor, and a registration without one, come back as they were.
    typeOnCell(2, 4, QStringLiteral("62.5"));
    for (int row : {0, 2}) {
        clickCell(grid(), row, 3);
        clickCell(grid(), row, 3);
    }
    EXPECT_EQ(registrations(), (QStringList{QStringLiteral("1001|KA|~"), QStringLiteral("1002|KA|70"),
                                            QStringLiteral("1003|KA|62.5"), QStringLiteral("2000|KA|~")}));
    const QStringList shown = gridRows(grid());
    choose(1); // filled again from the table: the same list
    EXPECT_EQ(gridRows(grid()), shown);
    EXPECT_EQ(shown.at(2), QStringLiteral("1003||履修|62.5"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(RegistrationEditorWindowTest, AScoreTypedOnTheScoreCellIsStoredAndTheCellMovesDown)
{
    choose(1);
    // Return stores 85 and moves the current cell from row 1 to row 2 in the same column.
    typeOnCell(1, 4, QStringLiteral("85"));
    EXPECT_TRUE(registrations().contains(QStringLiteral("1002|KA|85")));
    EXPECT_EQ(windowtesting::gridCell(grid(), 1, 4), QStringLiteral("85"));
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(grid()->currentRow(), 2);
    EXPECT_EQ(grid()->currentColumn(), 4);

    // On the last row the cell stays; Esc leaves cell and score alone.
    typeOnCell(3, 4, QStringLiteral("9"));
    EXPECT_EQ(grid()->currentRow(), 3);
    // Escape on row 0 leaves the cell empty and 1001 without a score.
    typeOnCell(0, 4, QStringLiteral("40"), Qt::Key_Escape);
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(windowtesting::gridCell(grid(), 0, 4), QString());
    EXPECT_EQ(registrations(), (QStringList{QStringLiteral("1001|KA|~"), QStringLiteral("1002|KA|85"),
                                            QStringLiteral("1003|KA|55"), QStringLiteral("2000|KA|9")}));
}

TEST_P(RegistrationEditorWindowTest, OnlyANumberIsStoredAndNeverOverAStudentNumber)
{
    choose(1);
    // Typing on the number, name or 履修 cell opens no editor and changes nothing.
    for (int column : {1, 2, 3})
        typeOnCell(1, column, QStringLiteral("85"));
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(gridRows(grid()).at(1), QStringLiteral("1002|鈴木|履修|70"));

    typeOnCell(1, 4, QStringLiteral("abc"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("得点は数字で入力してください")});
    EXPECT_TRUE(editor()->isVisible()); // the text stays to be corrected
    QTest::keyClick(editor(), Qt::Key_Escape);
    // Digits past the score column's range (read as infinity) are no score either, as in the import.
    dialogs.messages.clear();
    // As with "abc", the message and an open editor; Escape then leaves 1002's 70 in both the grid
    // and the table.
    typeOnCell(1, 4, QString(400, u'9'));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("得点は数字で入力してください")});
    EXPECT_TRUE(editor()->isVisible());
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_EQ(gridRows(grid()).at(1), QStringLiteral("1002|鈴木|履修|70"));
    EXPECT_TRUE(registrations().contains(QStringLiteral("1002|KA|70")));

    // A dropped registration takes no score; an emptied score is taken away.
    clickCell(grid(), 0, 3);
    typeOnCell(0, 4, QStringLiteral("90"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("履修していない学生の得点は登録できません"));
    grid()->setCurrentCell(2, 4);
    grid()->setFocus();
    // Backspace opens the editor on row 2 holding the stored 55; emptying it and pressing Return
    // sets 1003's score to null, and the cell shows nothing.
    QTest::keyClick(grid(), Qt::Key_Backspace);
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->text(), QStringLiteral("55"));
    editor()->clear();
    QTest::keyClick(editor(), Qt::Key_Return);
    // 1001 is absent because its registration was dropped above.
    EXPECT_EQ(registrations(), (QStringList{QStringLiteral("1002|KA|70"), QStringLiteral("1003|KA|~"),
                                            QStringLiteral("2000|KA|~")}));
    EXPECT_EQ(windowtesting::gridCell(grid(), 2, 4), QString());
}

VELMORA_ON_BOTH_ENGINES(RegistrationEditorWindowTest);
