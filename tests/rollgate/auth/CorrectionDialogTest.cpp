/*
 * Tests of the 出席訂正 correction dialog. It opens from a grid row, to edit that row, or from
 * Command5, to add one. OK checks the times against the period's end, writes the raw row with a
 * new judgement, and refreshes the grid. Command1 asks before deleting the row and closes the
 * dialog whatever the answer. Cancel writes nothing. dialog() finds the open dialog by name, and
 * raw() reads back the period-1 row of a card.
 */
#include "WindowFixture.h"
#include "CorrectionTimeCases.h"
#include <QLabel>

using platform::Answer;

class CorrectionDialogTest : public WindowTest {
protected:
    QWidget* dialog() { return openWindow(QStringLiteral("出席訂正")); }
    // The row is keyed by card, kDate, period 1 and kSubject. The result is invalid when no such
    // row exists, which the deletion case relies on.
    QVariant raw(const QString& card, const QString& columnName)
    {
        return value(ctx.attendance,
                     QStringLiteral("SELECT %1 FROM 出席データ WHERE Sgno = ? AND Sdate = ? AND Sjigen = 1 AND Skamoku = ?")
                         .arg(columnName),
                     {card, kDate, kSubject});
    }
};

TEST_P(CorrectionDialogTest, RowClickOpensTheRowAndOkRecordsTheTimes)
{
    addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
    addRaw(QStringLiteral("1001"), QStringLiteral("08:45:00"), QStringLiteral("09:20:00"), 3, QStringLiteral("早退"));
    open();
    clickRow(0);
    QWidget* d = dialog();
    ASSERT_NE(d, nullptr);
    // Times are shown without a leading zero. Command1, the delete button, is visible when editing
    // a row. The judgement picker is disabled for a lesson with times, yet holds five items.
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_EQ(control<QLineEdit>("fgno", d)->text(), "1001");
    EXPECT_EQ(control<QLineEdit>("fgno", d)->palette().color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_EQ(control<QLabel>("fgname", d)->text(), QStringLiteral("青木"));
    EXPECT_EQ(control<QLineEdit>("fstime", d)->text(), "8:45:00");
    EXPECT_EQ(control<QLineEdit>("fetime", d)->text(), "9:20:00");
    EXPECT_EQ(control<QLineEdit>("fkamoku", d)->text(), kSubject);
    EXPECT_EQ(control<QLabel>("fymd", d)->text(), kDate);
    EXPECT_TRUE(control<QPushButton>("Command1", d)->isVisible());
    EXPECT_FALSE(control<QComboBox>("fhantein", d)->isEnabled());
    EXPECT_EQ(control<QComboBox>("fhantein", d)->count(), 5);

    // Period 1 ends 09:40: the end itself is refused with the time named, and nothing is written.
    control<QLineEdit>("fetime", d)->setText("9:40");
    click("OKButton", d);
    // The message names the period end, 9:40:00. The dialog stays open and the stored exit time is
    // unchanged.
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("時間を正しく入力してください。9:40:00まで"));
    EXPECT_EQ(dialog(), d);
    EXPECT_EQ(raw("1001", "Etime").toString(), "09:20:00");

    // An entry at 8:55 with no exit is stored as 08:55:00 and judged 2, late. The grid shows it at
    // once.
    control<QLineEdit>("fetime", d)->setText("");
    control<QLineEdit>("fstime", d)->setText("8:55");
    click("OKButton", d);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(raw("1001", "Stime").toString(), "08:55:00");
    EXPECT_EQ(raw("1001", "Etime").toString(), "");
    EXPECT_EQ(raw("1001", "Shantei").toInt(), 2);
    // The screen lists the corrected row at once.
    EXPECT_EQ(cell(0, 3), "08:55:00");
    EXPECT_EQ(cell(0, 5), QStringLiteral("遅刻"));
}

TEST_P(CorrectionDialogTest, AddLooksUpTheNumberAndAddsARow)
{
    addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
    addRaw(QStringLiteral("1001"), QStringLiteral("08:45:00"), {}, 1, QString(""));
    open();
    click("Command5");
    QWidget* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(control<QLineEdit>("fgno", d)->text(), "");
    EXPECT_FALSE(control<QPushButton>("Command1", d)->isVisible());

    // Unknown card 7007 is refused with a message. 1002, once added to the student master, is
    // found on Tab and its name shown.
    type("fgno", "7007", d);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("学生マスターに未登録です。"));
    addStudent(QStringLiteral("1002"), QStringLiteral("石田"));
    type("fgno", "1002", d, Qt::Key_Tab);
    EXPECT_EQ(control<QLabel>("fgname", d)->text(), QStringLiteral("石田"));

    // Entry 8:40 and exit 9:30, before the period's 9:40 end, give judgement 3, early leave, and a
    // second grid row.
    control<QLineEdit>("fstime", d)->setText("8:40");
    control<QLineEdit>("fetime", d)->setText("9:30");
    click("OKButton", d);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(raw("1002", "Stime").toString(), "08:40:00");
    EXPECT_EQ(raw("1002", "Etime").toString(), "09:30:00");
    EXPECT_EQ(raw("1002", "Shantei").toInt(), 3);
    EXPECT_EQ(grid()->rowCount(), 2);
}

TEST_P(CorrectionDialogTest, DeleteAsksAndAlwaysCloses)
{
    addRaw(QStringLiteral("1001"), QStringLiteral("08:45:00"), {}, 1, QString(""));
    addRaw(QStringLiteral("1002"), QStringLiteral("08:46:00"), {}, 1, QString(""));
    open();
    // Answering No to the delete question still closes the dialog, and both rows stay.
    dialogs.answers = {Answer::No};
    clickRow(0);
    click("Command1", dialog());
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("本当に削除しますか？"));
    EXPECT_EQ(dialogs.defaultButtons.back(), platform::DefaultButton::No);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")), 2);

    // A second opening replaces the first, so 削除 deletes the row the dialog shows.
    clickRow(0);
    clickRow(1);
    QWidget* d = dialog();
    ASSERT_NE(d, nullptr);
    // After the second click the dialog shows 1002, so Yes deletes only that row.
    EXPECT_EQ(control<QLineEdit>("fgno", d)->text(), "1002");
    dialogs.answers = {Answer::Yes};
    click("Command1", d);
    EXPECT_TRUE(raw("1001", "Sgno").isValid());
    EXPECT_FALSE(raw("1002", "Sgno").isValid());
    EXPECT_EQ(grid()->rowCount(), 1);
}

TEST_P(CorrectionDialogTest, TimelessLessonTakesTheJudgementFromThePicker)
{
    // Empty times with code 4 make a timeless row. Its judgement comes from the picker, and the
    // time boxes are disabled showing 0:00:00.
    addRaw(QStringLiteral("1001"), QString(""), QString(""), 4, QStringLiteral("遅刻,早退"));
    open();
    clickRow(0);
    QWidget* d = dialog();
    ASSERT_NE(d, nullptr);
    auto* picker = control<QComboBox>("fhantein", d);
    EXPECT_EQ(picker->currentText(), QStringLiteral("4-遅早"));
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_FALSE(control<QLineEdit>("fstime", d)->isEnabled());
    EXPECT_EQ(control<QLineEdit>("fstime", d)->text(), "0:00:00");
    EXPECT_EQ(control<QLineEdit>("fetime", d)->text(), "0:00:00");

    // Typed text is no judgement: the picker keeps its five items.
    picker->lineEdit()->setText(QStringLiteral("9-不明"));
    QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(picker->count(), 5);

    // Choosing item 0 stores code 0 with the text 欠席. The entry time stays empty.
    picker->setCurrentIndex(0);
    click("OKButton", d);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(raw("1001", "Shantei").toInt(), 0);
    EXPECT_EQ(raw("1001", "ShanteiN").toString(), QStringLiteral("欠席"));
    EXPECT_EQ(raw("1001", "Stime").toString(), "");
}

TEST_P(CorrectionDialogTest, EmptyCardCellOpensNothingAndCancelWritesNothing)
{
    // The row with an empty card is listed first, by its earlier entry time; clicking it opens no
    // dialog.
    addRaw(QString(""), QStringLiteral("08:40:00"), {}, 1, QString(""));
    addRaw(QStringLiteral("1001"), QStringLiteral("08:45:00"), {}, 1, QString(""));
    open();
    clickRow(0);
    EXPECT_EQ(dialog(), nullptr);
    clickRow(1);
    QWidget* d = dialog();
    ASSERT_NE(d, nullptr);
    control<QLineEdit>("fstime", d)->setText("9:10");
    // Cancel discards the 9:10 typed into the entry box.
    click("CancelButton", d);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(raw("1001", "Stime").toString(), "08:45:00");
}

TEST_P(CorrectionDialogTest, PassesTheTableOfCorrectionTimes)
{
    // For each case in the shared table, the first lambda closes all windows, empties the raw
    // table and seeds one early-leave row for 1001. It then sets period 1's end from the case
    // before open() and returns the dialog opened from the row. The second lambda reads a column
    // of 1001's stored row back.
    correctiontimes::passEveryCase(
        dialogs.messages,
        [&](const correctiontimes::Case& c) -> QWidget* {
            windowtesting::closeAllWindows();
            platform::runSql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
            addRaw(QStringLiteral("1001"), correctiontimes::kRowEntry, correctiontimes::kRowExit, 3,
                   QStringLiteral("早退"));
            state.context.periods.end[1] = c.periodEnd;
            open();
            clickRow(0);
            return dialog();
        },
        [&](const char* column) { return raw(QStringLiteral("1001"), column).toString(); });
}

VELMORA_ON_BOTH_ENGINES(CorrectionDialogTest);
