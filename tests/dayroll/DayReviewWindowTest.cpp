/*
 * Drives the day review window through its own widgets against the fixture's databases. Each test
 * seeds attendance rows, opens the window and picks the subject and lesson in its two combo boxes.
 * It then clicks grid rows and buttons and checks the grid, the correction dialog and the stored
 * tables. Dialogs are answered from the fixture's scripted answer and file-name lists, and what
 * they show is recorded there for assertions. The correction dialog is looked up afresh by its
 * title each time, because the window may have closed it.
 */
#include "DayrollFixture.h"
#include "CorrectionTimeCases.h"
#include "RecordingStarter.h"
#include "WindowTesting.h"
#include "common/FolderMemory.h"
#include "platform/TextFile.h"
#include "windows/DayReviewWindow.h"
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using platform::Answer;

// 出席確認 opened as dayroll starts, on today's KA lesson of period 1.
class DayReviewWindowTest : public DayrollTest, protected windowtesting::OneWindowControls<> {
protected:
    // Enrols three named students in the lesson's subject before each test.
    void SetUp() override
    {
        DayrollTest::SetUp();
        // A skipped or failed base setup leaves no usable databases, so nothing more is seeded.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The window reads its connections from the shared state, so the state must carry the
        // fixture's context before any window is made.
        state.context = ctx;
        addStudent("1001", QStringLiteral("青木"));
        addStudent("1002", QStringLiteral("石田"));
        addStudent("1003", QStringLiteral("上田"));
        // Each card is enrolled with registerFor's default subject, the one choose() picks.
        for (const char* card : {"1001", "1002", "1003"})
            registerFor(card);
    }
    void TearDown() override
    {
        // Windows are closed before the context they use is cleared, so none is left working on
        // connections that are being torn down.
        windowtesting::closeAllWindows();
        state.context = common::AppContext();
        DayrollTest::TearDown();
    }
    // Today's lesson authenticated by rollgate: 1001 present, 1002 late, 1003 absent, a teacher's card.
    void authenticatedLesson()
    {
        // Raw rows go into the waiting table, and authenticate() turns them into the authenticated
        // lesson; 1003 has no raw row at all.
        addRaw("1001", "08:45:00", QString(""), 1, QString(""));
        addRaw("1002", "08:55:00", QString(""), 2, QStringLiteral("遅刻"));
        addRaw("99999001", "08:40:00", QString(""), 1, QString(""));
        authenticate();
        // Messages from authentication are dropped so that tests see only what the window itself
        // says.
        dialogs.messages.clear();
    }
    void open()
    {
        // window is a QPointer, so it becomes null once the window is deleted.
        window = new dayroll::DayReviewWindow(state);
        // A failed start returns only from this helper; the calling test carries on.
        ASSERT_TRUE(window->start());
        window->show();
    }
    QWidget* windowUnderTest() override { return window; }
    QTableWidget* grid() { return control<QTableWidget>("MSFlexGrid1"); }
    QString cell(int row, int column) { return windowtesting::gridCell(grid(), row, column); }
    // Column 1 is the default because row colours are checked on the card column.
    QColor colour(int row, int column = 1) { return grid()->item(row, column)->background().color(); }
    QStringList column(int index)
    {
        QStringList out;
        for (int row = 0; row < grid()->rowCount(); ++row)
            out << cell(row, index);
        return out;
    }
    void click(const QString& button, QWidget* parent = nullptr)
    {
        QTest::mouseClick(control<QPushButton>(button, parent), Qt::LeftButton);
    }
    void clickRow(int row)
    {
        // Clicks the centre of the card cell in viewport coordinates, so the grid's own click
        // handling runs as it would for a user.
        const QRect rect = grid()->visualItemRect(grid()->item(row, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void focusByMouse(QWidget* widget)
    {
        // The event is sent directly so that the widget's handler sees a mouse focus reason
        // without the window needing to be active.
        QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(widget, &event);
    }
    void pick(const QString& picker, const QString& item)
    {
        auto* combo = control<QComboBox>(picker);
        // findText needs an exact match; a missing item fails only this helper.
        const int index = combo->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        // setCurrentIndex does not emit activated, which Qt emits only on user interaction, so the
        // signal is emitted by hand to run the window's selection handler.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The lesson item ends in its period, so passing "26/06/15-2" picks the period 2 lesson.
    void choose(const QString& lessonItem = "26/06/15-1")
    {
        // The subject is picked first because the lesson list is filled from that choice.
        focusByMouse(control<QComboBox>("fkamoku"));
        pick("fkamoku", QStringLiteral("KA-国語"));
        pick("fymd", lessonItem);
    }
    // Returns null once the correction dialog has closed.
    QWidget* dialog() { return windowtesting::openTopLevelWindow(QStringLiteral("出席訂正")); }

    dayroll::DayrollState state;
    QPointer<dayroll::DayReviewWindow> window;
    RecordingStarter starter;
};

TEST_P(DayReviewWindowTest, StartsEmptyAndAsksForTheSubjectAndLesson)
{
    authenticatedLesson();
    // This row's subject has no Subjlist entry, so the subject box still lists only the one
    // subject.
    addAuthenticated("1001", "08:45:00", QString(""), 1, QString(""), 1, "KZ"); // not in Subjlist
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("出席認証"));
    EXPECT_EQ(control<QLabel>("Label1")->text(), "dayroll");
    auto* subject = control<QComboBox>("fkamoku");
    EXPECT_EQ(subject->currentText(), "");
    EXPECT_EQ(subject->count(), 1);
    EXPECT_EQ(subject->itemText(0), QStringLiteral("KA-国語"));
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(grid()->columnCount(), 7);
    EXPECT_EQ(grid()->horizontalHeaderItem(2)->text(), QStringLiteral("　氏　名"));
    const std::pair<const char*, const char*> captions[] = {{"Command1", "番号順"}, {"Command4", "時間順"},
                                                            {"Command5", "追加"},   {"Command3", "CSV出力"},
                                                            {"Command6", "戻す"},   {"Command2", "終了"}};
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(control<QPushButton>(name)->text(), QString::fromUtf8(caption));

    // Without a subject every action asks for one (the revert after its question).
    dialogs.answers = {Answer::Yes};
    for (const char* button : {"Command1", "Command4", "Command5", "Command6", "Command3"})
        click(button);
    EXPECT_EQ(dialogs.messages, QStringList(5, QStringLiteral("科目を選択してください")));
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("上記のデータを認証前に戻します。")});
    EXPECT_EQ(dialogs.defaultButtons, std::vector{platform::DefaultButton::No});
    // Focusing the lesson box before any subject has been chosen gives its own message, distinct
    // from the button messages.
    focusByMouse(control<QComboBox>("fymd"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("科目を先に選択してください"));

    // With a subject but no lesson, the date is asked for.
    dialogs.messages.clear();
    focusByMouse(subject);
    pick("fkamoku", QStringLiteral("KA-国語"));
    EXPECT_EQ(control<QComboBox>("fymd")->count(), 1);
    // After the subject is chosen, these buttons want a lesson, so each one asks for the date.
    for (const char* button : {"Command1", "Command5", "Command3"})
        click(button);
    EXPECT_EQ(dialogs.messages, QStringList(3, QStringLiteral("日付を入力してください")));
}

// The instruction lines read as sentences with each button over its blank, also after the window grows.
TEST_P(DayReviewWindowTest, ButtonsLieOverTheirBlanks)
{
    open();
    // The runs of full-width spaces in each label are where the named button must sit.
    windowtesting::expectButtonsOverBlanks(
        window,
        {{QStringLiteral("訂正の場合は明細行をクリックして訂正してください。追加の場合は　　　　　　をクリックしてください。"),
          QStringLiteral("Command5")},
         {QStringLiteral("科目・時限等修正の場合全て認証前に戻すには　　　　　　をクリックしてください"), QStringLiteral("Command6")}});
}

TEST_P(DayReviewWindowTest, ListsTheLessonWithItsColoursAndCount)
{
    authenticatedLesson();
    // A timetable master row keyed by the teacher card supplies the name shown for 99999001.
    sql(ctx.master, "INSERT INTO 時間割マスター (Kyoubi, Kno, Kname) VALUES (2, '99999001', '山本先生')");
    // A grade 99 student, added to check that such cards are left out of the count.
    addStudent("9901", QStringLiteral("佐藤先生"), "99");
    addAuthenticated("9901", "08:30:00", QString(""), 1, QString(""));
    // 1005 has no student master row, so its name shows as the asterisk placeholder.
    addAuthenticated("1005", "08:50:00", QString(""), 1, QString(""));
    // This row has no times, which is why it sorts first and has no colours.
    addAuthenticated("99999002", QVariant(), QVariant(), 1, QString(""));
    open();
    choose();
    // By entry time, a row without one first.
    EXPECT_EQ(column(1), (QStringList{"99999002", "9901", "99999001", "1001", "1005", "1002"}));
    EXPECT_EQ(column(2), (QStringList{QStringLiteral("＊＊　＊＊"), QStringLiteral("佐藤先生"), QStringLiteral("山本先生"),
                                      QStringLiteral("青木"), QStringLiteral("＊＊　＊＊"), QStringLiteral("石田")}));
    EXPECT_EQ(column(3), (QStringList{"", "1", "", "1", "1", "1"}));
    EXPECT_EQ(column(5), (QStringList{QStringLiteral("○"), "", "", "", "", ""}));
    EXPECT_EQ(column(6), (QStringList{"", "", "", QStringLiteral("出席"), QStringLiteral("出席"), QStringLiteral("遅刻")}));
    EXPECT_EQ(grid()->item(0, 1)->background().style(), Qt::NoBrush) << "no entry time: no colours";
    // 9901 at 08:30 sorts second, before the teacher at 08:40 and 1001 at 08:45.
    EXPECT_EQ(colour(1), QColor(0, 255, 0));
    EXPECT_EQ(colour(2, 6), QColor(0, 255, 0));
    EXPECT_EQ(colour(3), QColor(192, 192, 192)); // grid row 4
    EXPECT_EQ(colour(4), QColor(255, 0, 0));
    EXPECT_EQ(colour(5, 4), QColor(255, 255, 0));
    // 3 counts 1001, 1005 and 1002; the grade 99 card and both 99999 cards are left out.
    EXPECT_EQ(control<QLineEdit>("fninsu")->text(), "3");

    click("Command1");
    EXPECT_EQ(column(1), (QStringList{"1001", "1002", "1005", "9901", "99999001", "99999002"}));
    // 1001 was grey at index 3 in time order and is white at index 0 in number order, so the grey
    // belongs to the row position, not to the card.
    EXPECT_EQ(colour(0), QColor(255, 255, 255));
    click("Command4");
    EXPECT_EQ(column(1).first(), "99999002");
}

TEST_P(DayReviewWindowTest, RowClickCorrectsTheRowAndTheGridFollows)
{
    authenticatedLesson();
    open();
    choose();
    ASSERT_EQ(column(1), (QStringList{"99999001", "1001", "1002"}));
    // In time order, row 2 is 1002, the late card.
    clickRow(2);
    QWidget* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Velmora");
    EXPECT_EQ(control<QLineEdit>("fgno", d)->text(), "1002");
    EXPECT_TRUE(control<QLineEdit>("fgno", d)->isReadOnly());
    // A correction keeps the card number grey and read-only; an addition leaves it editable.
    EXPECT_EQ(control<QLineEdit>("fgno", d)->palette().color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_EQ(control<QLabel>("fgname", d)->text(), QStringLiteral("石田"));
    EXPECT_EQ(control<QLabel>("fymd", d)->text(), kDate);
    EXPECT_EQ(control<QLineEdit>("fjigen", d)->text(), "1");
    EXPECT_EQ(control<QLineEdit>("fstime", d)->text(), "8:55:00");
    // A missing exit time is shown as 0:00:00.
    EXPECT_EQ(control<QLineEdit>("fetime", d)->text(), "0:00:00");
    EXPECT_FALSE(control<QComboBox>("fhantein", d)->isEnabled());
    EXPECT_EQ(control<QComboBox>("fhantein", d)->currentText(), QStringLiteral("2-遅刻"));
    EXPECT_TRUE(control<QPushButton>("Command1", d)->isVisible());
    EXPECT_EQ(control<QPushButton>("CancelButton", d)->text(), QStringLiteral("ｷｬﾝｾﾙ"));

    // Enter in a valid exit box moves on to the entry box; a bad time is refused in place.
    auto* exitBox = control<QLineEdit>("fetime", d);
    exitBox->setText("9:40");
    click("OKButton", d);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("時間を正しく入力してください。9:40:00まで"));
    EXPECT_EQ(dialog(), d);
    exitBox->setText("abc");
    QTest::keyClick(exitBox, Qt::Key_Return);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("出席時間を正しく入力してください"));

    // Putting the exit back to 0:00:00 stores no exit, and the earlier entry of 8:48 turns the
    // late arrival into a present one.
    exitBox->setText("0:00:00");
    control<QLineEdit>("fstime", d)->setText("8:48");
    click("OKButton", d);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(authColumn("1002", "Stime").toString(), "08:48:00");
    EXPECT_EQ(authColumn("1002", "Etime").toString(), "");
    // 1002's day cell moves from the late code to 1, and the summary entry at index 2 becomes
    // empty.
    EXPECT_EQ(dayCell("1002", kSubject), 1);
    EXPECT_EQ(summary("1002")[2], kNone);
    EXPECT_EQ(column(6).last(), QStringLiteral("出席"));
}

TEST_P(DayReviewWindowTest, RowWithoutTimesIsJudgedByThePicker)
{
    // A lesson entered by hand: no times, judgement texts as the picker stored them.
    addAuthenticated("1001", QVariant(), QVariant(), 4, QStringLiteral("遅刻,早退"), 2);
    addAuthenticated("1002", QVariant(), QVariant(), 4, QStringLiteral("遅早"), 2);
    open();
    choose("26/06/15-2");
    ASSERT_EQ(column(1), (QStringList{"1001", "1002"}));
    clickRow(0);
    QWidget* d = dialog();
    ASSERT_NE(d, nullptr);
    auto* picker = control<QComboBox>("fhantein", d);
    EXPECT_EQ(picker->currentText(), QStringLiteral("4-遅早"));
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_FALSE(control<QLineEdit>("fstime", d)->isEnabled());
    EXPECT_EQ(control<QLineEdit>("fstime", d)->text(), "0:00:00");
    // Item 0 stores code 0 with its own text and clears the day cell to 0.
    picker->setCurrentIndex(0);
    click("OKButton", d);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(authColumn("1001", "Shantei", 2).toInt(), 0);
    EXPECT_EQ(authColumn("1001", "ShanteiN", 2).toString(), QStringLiteral("欠席"));
    EXPECT_EQ(dayCell("1001", kSubject), 0);
    EXPECT_EQ(summary("1001"), (std::array<int, 6>{1, kNone, kNone, kNone, kNone, 0}));
    // The tally reads slot 1 code 0, jcnt 1, scnt 0, giving "0 1/0".
    EXPECT_EQ(tally("1001", 1), "0 1/0");
    EXPECT_EQ(cell(0, 6), QStringLiteral("欠席"));

    // A text that is no item stays in the picker and is refused until an item is chosen.
    clickRow(1);
    d = dialog();
    ASSERT_NE(d, nullptr);
    picker = control<QComboBox>("fhantein", d);
    EXPECT_EQ(picker->currentText(), QStringLiteral("遅早"));
    click("OKButton", d);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("判定を入力してください"));
    EXPECT_EQ(dialog(), d);
    // Item 1 stores code 1 with an empty text, so the tally becomes "1 1/1".
    picker->setCurrentIndex(1);
    click("OKButton", d);
    EXPECT_EQ(authColumn("1002", "Shantei", 2).toInt(), 1);
    EXPECT_EQ(authColumn("1002", "ShanteiN", 2).toString(), "");
    EXPECT_EQ(tally("1002", 1), "1 1/1");
}

TEST_P(DayReviewWindowTest, OpenDialogKeepsItsRowWhileTheReviewIsClicked)
{
    authenticatedLesson();
    open();
    choose();
    clickRow(1); // 1001, present
    QPointer<QWidget> d = dialog();
    ASSERT_TRUE(d);
    // A click on another row does not retarget the open dialog.
    clickRow(2); // 1002, late: the open dialog stays on 1001
    // The add button does not replace the open dialog either.
    click("Command5");
    EXPECT_EQ(dialog(), d.data());
    EXPECT_EQ(control<QLineEdit>("fgno", d)->text(), "1001");
    EXPECT_TRUE(control<QPushButton>("Command1", d)->isVisible());

    dialogs.answers = {Answer::Yes};
    // The dialog's delete button asks first, with No as the default button.
    click("Command1", d);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("本当に削除しますか？"));
    EXPECT_EQ(dialogs.defaultButtons.back(), platform::DefaultButton::No);
    // An invalid value means the authenticated row is gone, since value() returns QVariant() when
    // no row exists.
    EXPECT_FALSE(authColumn("1001", "Sgno").isValid());
    EXPECT_EQ(dayCell("1001", kSubject), 0);
    // 1002's row, day cell and summary are left untouched by the deletion.
    EXPECT_EQ(authColumn("1002", "Shantei").toInt(), 2);
    EXPECT_EQ(dayCell("1002", kSubject), 2);
    EXPECT_EQ(summary("1002"), (std::array<int, 6>{kNone, 1, 1, kNone, kNone, 2}));
    EXPECT_EQ(column(1), (QStringList{"99999001", "1002"}));
    EXPECT_EQ(control<QLineEdit>("fninsu")->text(), "1");

    // 削除 answered No closes and changes nothing.
    const std::string before = statistics();
    clickRow(1);
    dialogs.answers = {Answer::No};
    click("Command1", dialog());
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(statistics(), before);
    EXPECT_EQ(column(1).size(), 2);
}

TEST_P(DayReviewWindowTest, AddRecordsANewCardInEitherWayOrSaysWhatIsMissing)
{
    authenticatedLesson();
    addStudent("1004", QStringLiteral("江藤"));
    // A student master row with a NULL name.
    sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname) VALUES ('1006', NULL)");
    open();
    choose();
    click("Command5");
    QWidget* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(control<QLineEdit>("fgno", d)->text(), "");
    EXPECT_FALSE(control<QLineEdit>("fgno", d)->isReadOnly());
    EXPECT_FALSE(control<QPushButton>("Command1", d)->isVisible());
    EXPECT_TRUE(control<QLineEdit>("fstime", d)->isEnabled());

    control<QLineEdit>("fstime", d)->setText("8:45");
    click("OKButton", d);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("学籍番号を入力してください"));
    auto* number = control<QLineEdit>("fgno", d);
    number->setText("7777");
    // Enter in the number box looks up the card at once and warns that 7777 is unknown.
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("学生マスターに未登録です。"));
    click("OKButton", d);
    // The OK click repeats the warning, giving three messages in all, and the dialog stays open.
    EXPECT_EQ(dialogs.messages.size(), 3);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("学生マスターに未登録です。"));
    EXPECT_EQ(dialog(), d);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE Sgno = '7777'"), 0);

    // A student without a name, his number typed without Enter, is added all the same.
    number->setText("1006");
    click("OKButton", d);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(authColumn("1006", "Stime").toString(), "08:45:00");
    EXPECT_EQ(dayCell("1006", kSubject), 1);

    click("Command5");
    d = dialog();
    ASSERT_NE(d, nullptr);
    number = control<QLineEdit>("fgno", d);
    number->setText("1004");
    // Enter fills the name label from the student master.
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(control<QLabel>("fgname", d)->text(), QStringLiteral("江藤"));
    control<QLineEdit>("fstime", d)->setText("8:46");
    click("OKButton", d);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(authColumn("1004", "Shantei").toInt(), 1);
    EXPECT_EQ(dayCell("1004", kSubject), 1);
    // The count goes from 2 to 4 with 1006 and 1004.
    EXPECT_EQ(control<QLineEdit>("fninsu")->text(), "4");

    // A lesson without times is added to by the picker.
    addAuthenticated("1001", QString(""), QString(""), 1, QString(""), 2);
    focusByMouse(control<QComboBox>("fymd"));
    pick("fymd", "26/06/15-2");
    click("Command5");
    d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(control<QLineEdit>("fstime", d)->isEnabled());
    EXPECT_TRUE(control<QComboBox>("fhantein", d)->isEnabled());
    // Item 2 stores code 2 and text 遅刻, with no entry time.
    control<QComboBox>("fhantein", d)->setCurrentIndex(2);
    click("OKButton", d);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("学籍番号を入力してください"));
    control<QLineEdit>("fgno", d)->setText("1003");
    click("OKButton", d);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(dialogs.messages.contains(QStringLiteral("error 10002")));
    EXPECT_EQ(authColumn("1003", "Shantei", 2).toInt(), 2);
    EXPECT_EQ(authColumn("1003", "ShanteiN", 2).toString(), QStringLiteral("遅刻"));
    EXPECT_EQ(authColumn("1003", "Stime", 2).toString(), "");
    EXPECT_EQ(dayCell("1003", kSubject), 2);
    // The grid now shows only the period 2 lesson.
    EXPECT_EQ(column(1), (QStringList{"1001", "1003"}));
}

TEST_P(DayReviewWindowTest, RevertAsksAndEmptiesTheLesson)
{
    authenticatedLesson();
    open();
    choose();
    const std::string before = statistics();
    // Answering No leaves both the grid and every statistics table as they were.
    dialogs.answers = {Answer::No};
    click("Command6");
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(statistics(), before);

    dialogs.answers = {Answer::Yes};
    click("Command6");
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(control<QLineEdit>("fninsu")->text(), "0");
    // The three raw rows that authenticatedLesson added are back in the waiting table.
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席データ"), 3);
    EXPECT_EQ(dayCell("1003", kSubject), kNone);

    dialogs.answers = {Answer::Yes};
    // With the lesson already emptied, a further revert asks for data to be chosen.
    click("Command6");
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("先にデータを選択してください"));
}

TEST_P(DayReviewWindowTest, RevertClosesAnOpenCorrectionDialog)
{
    // Whether the dialog was opened from a row or by the add button, a Yes answer closes it along
    // with the lesson; a No answer leaves both.
    const struct {
        const char* opener; // a grid row or 追加
        Answer answer;
        bool dialogStays;
        int rowsLeft;
    } cases[] = {
        {"row", Answer::Yes, false, 0},
        {"Command5", Answer::Yes, false, 0},
        {"row", Answer::No, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.opener) + (c.answer == Answer::Yes ? " / Yes" : " / No"));
        // Each case starts from a fresh window.
        windowtesting::closeAllWindows();
        // The waiting table is emptied so that raw rows put back by a revert do not sit beside
        // those authenticatedLesson adds again.
        sql(ctx.attendance, "DELETE FROM 出席データ");
        // The lesson is set up again only when the previous case reverted it away.
        if (count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ") == 0)
            authenticatedLesson();
        open();
        choose();
        if (std::string(c.opener) == "row")
            clickRow(1);
        else
            click(c.opener);
        ASSERT_NE(dialog(), nullptr);
        dialogs.answers = {c.answer};
        click("Command6");
        EXPECT_EQ(dialog() != nullptr, c.dialogStays);
        EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ"), c.rowsLeft);
        EXPECT_EQ(grid()->rowCount(), c.rowsLeft);
    }
}

TEST_P(DayReviewWindowTest, EnterInThePeriodAndEntryTimeBoxes)
{
    authenticatedLesson();
    open();
    choose();
    clickRow(1);
    QWidget* d = dialog();
    ASSERT_NE(d, nullptr);
    // An error in the period box still moves focus on to the entry box, while an error in a time
    // box keeps focus in place; a valid time is rewritten in h:mm:ss form.
    const struct {
        const char* box;
        const char* typed;
        const char* message; // empty: none
        const char* shown;   // the box afterwards
        const char* focus;
    } cases[] = {
        {"fjigen", "1", "", "1", "fstime"},
        {"fjigen", "", "時限を正しく入力してください", "", "fstime"},
        {"fjigen", "二", "時限を正しく入力してください", "二", "fstime"},
        {"fstime", "8:5", "", "8:05:00", "fetime"},
        {"fstime", "2026/6/15 8:45:10", "", "8:45:10", "fetime"},
        {"fstime", "", "出席時間を正しく入力してください", "", "fstime"},
        {"fstime", "25:00", "出席時間を正しく入力してください", "25:00", "fstime"},
        {"fstime", "abc", "出席時間を正しく入力してください", "abc", "fstime"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        dialogs.messages.clear();
        auto* box = control<QLineEdit>(QString::fromUtf8(c.box), d);
        box->setText(QString::fromUtf8(c.typed));
        // Focus is set first so that focusWidget afterwards shows where Enter moved it.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(dialogs.messages, *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
        ASSERT_NE(d->focusWidget(), nullptr);
        EXPECT_EQ(d->focusWidget()->objectName(), QString::fromUtf8(c.focus));
    }
}

TEST_P(DayReviewWindowTest, AFailingRefreshIsToldOnceUntilOneSucceeds)
{
    authenticatedLesson();
    open();
    choose();
    ASSERT_EQ(grid()->rowCount(), 3);
    // Activating the window makes it refresh its grid.
    const auto activate = [this] {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activation);
    };
    // Renaming the authenticated table makes every query on it fail, and renaming it back restores
    // it.
    const auto breakTable = [this](bool broken) {
        sql(ctx.attendance, broken ? "ALTER TABLE 出席認証データ RENAME TO 出席認証データ_x"
                                   : "ALTER TABLE 出席認証データ_x RENAME TO 出席認証データ");
    };

    breakTable(true);
    // Three failing refreshes give one message between them, and the grid and count are emptied.
    for (int i = 0; i < 3; ++i)
        activate();
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(control<QLineEdit>("fninsu")->text(), "0");
    // The window goes on working; what the user asks for is answered each time.
    click("Command1");
    EXPECT_EQ(dialogs.messages.size(), 2);
    activate();
    EXPECT_EQ(dialogs.messages.size(), 2);

    breakTable(false);
    // A successful refresh re-arms the message, so the next run of failures is reported once more.
    activate();
    EXPECT_EQ(grid()->rowCount(), 3);
    breakTable(true);
    activate();
    activate();
    EXPECT_EQ(dialogs.messages.size(), 3);
    // The table is renamed back so that teardown finds it.
    breakTable(false);
}

TEST_P(DayReviewWindowTest, CsvTakesATypedDateAndRemembersTheFolder)
{
    authenticatedLesson();
    open();
    choose();
    // A listed lesson is no date.
    click("Command3");
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("日付を入力してください"));

    control<QComboBox>("fymd")->setEditText("2026/6/15");
    const QString path = folder.filePath("day.csv");
    // An empty file name means the save was cancelled: nothing is written and no folder is
    // remembered.
    dialogs.fileNames = {QString()};
    click("Command3");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(common::savedValue(ctx.master, common::DayCsv), "");

    dialogs.fileNames = {path};
    click("Command3");
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("ＣＳＶ出力しました"));
    EXPECT_EQ(common::savedValue(ctx.master, common::DayCsv), path);
    // The file is read back from its CP932 encoding.
    const auto text = platform::decodeCp932(platform::readFileBytes(path));
    ASSERT_TRUE(text);
    // By entry time (the order after picking the lesson); the teacher's card left out.
    EXPECT_EQ(text->count(QStringLiteral("\r\n")), 3);
    // Every field is quoted and each line ends in CRLF.
    EXPECT_TRUE(text->contains(QStringLiteral("\"1001\",\"青木\",\"1\",\"\",\"08:45:00\",\"\"\r\n\"2026/6/15\"")));

    // A period 2 row without a judgement code makes the next export fail.
    addAuthenticated("1003", "08:50:00", QString(""), QVariant(), QString(""), 2);
    dialogs.fileNames = {folder.filePath("bad.csv")};
    click("Command3");
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("ＣＳＶ出力できません "));
    // A failed export leaves no file behind.
    EXPECT_FALSE(QFile::exists(folder.filePath("bad.csv")));
    // The save dialog opens in the folder that was remembered, ending in a slash.
    EXPECT_EQ(dialogs.initialPaths.last(), folder.path() + "/");
}

TEST_P(DayReviewWindowTest, EndStartsTheLauncherAndLeavesAnOpenDialog)
{
    authenticatedLesson();
    open();
    choose();
    clickRow(1);
    ASSERT_NE(dialog(), nullptr);
    click("Command2");
    // The end button starts the launcher through the recording starter and closes the review
    // window.
    EXPECT_EQ(starter.started, QStringList{"menu"});
    EXPECT_EQ(windowtesting::openTopLevelWindow(QStringLiteral("出席確認")), nullptr);
    EXPECT_NE(dialog(), nullptr);
}

TEST_P(DayReviewWindowTest, CorrectionPassesTheTableOfCorrectionTimes)
{
    authenticatedLesson();
    correctiontimes::passEveryCase(
        dialogs.messages,
        [&](const correctiontimes::Case& c) -> QWidget* {
            windowtesting::closeAllWindows();
            // 1001's times are reset to the table's row values before each case.
            platform::runSql(ctx.attendance, QStringLiteral("UPDATE 出席認証データ SET Stime = ?, Etime = ? WHERE Sgno = ?"),
                             {correctiontimes::kRowEntry, correctiontimes::kRowExit, QStringLiteral("1001")});
            open();
            // The window loads the period times as it starts.
            state.context.periods.end[1] = c.periodEnd;
            choose();
            // The row is found by card, since the time order changes with each case's times.
            clickRow(column(1).indexOf(QStringLiteral("1001")));
            return dialog();
        },
        [&](const char* name) { return authColumn(QStringLiteral("1001"), name).toString(); });
}

VELMORA_ON_BOTH_ENGINES(DayReviewWindowTest);
