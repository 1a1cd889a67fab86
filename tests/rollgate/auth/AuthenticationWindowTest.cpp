/*
 * Tests of the 出席認証 window, driven through its controls. open() shows the window for the fixture
 * lesson; controls are found by object name and used through type and click. Questions are
 * answered from dialogs.answers, and the questions, messages and default buttons shown are
 * recorded there. Each case checks the grid columns, cell colours, box texts and database counts.
 * Ending, deleting or authenticating replaces the window with the intake screen 出席データ取込.
 */
#include "WindowFixture.h"
#include "common/FolderMemory.h"
#include <QTimer>

using platform::Answer;

class AuthenticationWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // If the base SetUp skipped or failed, no rows are seeded.
        if (IsSkipped() || HasFatalFailure())
            return;
        addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
        addStudent(QStringLiteral("1002"), QStringLiteral("先生"), QStringLiteral("99"));
        addStudent(QStringLiteral("1004"), QStringLiteral("石田"));
        // The seed gives, in entry order, 3003 (unknown, late), then 1002 (teacher) and 1004
        // (present), both at 08:45, then 1001 (absent at 09:20).
        addRaw(QStringLiteral("1004"), QStringLiteral("08:45:00"), {}, 1, QString(""));
        addRaw(QStringLiteral("3003"), QStringLiteral("08:40:00"), {}, 2, QStringLiteral("遅刻"));
        addRaw(QStringLiteral("1002"), QStringLiteral("08:45:00"), {}, 2, QStringLiteral("遅刻"));
        addRaw(QStringLiteral("1001"), QStringLiteral("09:20:00"), {}, 0, QStringLiteral("欠席"));
    }
    // Reads the background colour of the grid item at that row and column.
    QColor background(int row, int columnIndex) { return grid()->item(row, columnIndex)->background().color(); }
};

TEST_P(AuthenticationWindowTest, OpensOnTheLessonByEntryTime)
{
    open();
    EXPECT_EQ(window->objectName(), QStringLiteral("出席認証"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("出席認証"));
    // Column 1 holds the card, 2 the name, 3 the entry time and 5 the judgement. 1002 and 1004 tie
    // at 08:45 and follow card order.
    EXPECT_EQ(column(1), (QStringList{"3003", "1002", "1004", "1001"}));
    EXPECT_EQ(column(2), (QStringList{"＊＊　＊＊", "先生", "石田", "青木"}));
    EXPECT_EQ(column(3), (QStringList{"08:40:00", "08:45:00", "08:45:00", "09:20:00"}));
    // The teacher's 遅刻 is shown blank, as is 1004's present judgement.
    EXPECT_EQ(column(5), (QStringList{"遅刻", "", "", "欠席"}));
    EXPECT_EQ(grid()->horizontalHeaderItem(1)->text(), QStringLiteral("学籍番号"));
    EXPECT_EQ(grid()->horizontalHeaderItem(2)->text(), QStringLiteral("　氏　名"));
    EXPECT_EQ(grid()->horizontalHeaderItem(5)->text(), QStringLiteral("判定"));

    EXPECT_EQ(background(0, 1), QColor(255, 0, 0));     // not in the student master
    EXPECT_EQ(background(1, 5), QColor(0, 255, 0));     // teacher
    EXPECT_EQ(background(2, 3), QColor(255, 255, 255)); // present, odd row band
    EXPECT_EQ(background(3, 2), QColor(255, 255, 0));   // absent

    EXPECT_EQ(control<QLineEdit>("fninsu")->text(), "3"); // four rows, one of them a teacher
    EXPECT_EQ(control<QLineEdit>("fymd")->text(), kDate);
    EXPECT_EQ(control<QLineEdit>("fjigen")->text(), "1");
    EXPECT_EQ(control<QLineEdit>("fkamokucd")->text(), kSubject);
    EXPECT_EQ(control<QComboBox>("fkamoku")->currentText(), QStringLiteral("KA-国語"));
    // The limit box opens at 30 and the late-start box empty. PB1 stays hidden until an
    // authentication runs.
    EXPECT_EQ(control<QLineEdit>("fchikokugndo")->text(), "30");
    EXPECT_EQ(control<QLineEdit>("fchikoku")->text(), "");
    EXPECT_FALSE(control<QProgressBar>("PB1")->isVisible());

    // Command1 relists in card order and Command4 back in entry order. The colours follow the
    // rows: 1001, absent, is now row 0 and yellow.
    click("Command1");
    EXPECT_EQ(column(1), (QStringList{"1001", "1002", "1004", "3003"}));
    EXPECT_EQ(column(2), (QStringList{"青木", "先生", "石田", "＊＊　＊＊"}));
    EXPECT_EQ(background(0, 1), QColor(255, 255, 0));
    EXPECT_EQ(background(2, 1), QColor(255, 255, 255));
    click("Command4");
    EXPECT_EQ(column(1), (QStringList{"3003", "1002", "1004", "1001"}));
}

// The instruction lines read as sentences with each button over its blank, also after the window grows.
TEST_P(AuthenticationWindowTest, ButtonsLieOverTheirBlanks)
{
    open();
    // Each pair gives an instruction line, with its run of full-width blanks, and the name of the
    // button that must cover that run.
    windowtesting::expectButtonsOverBlanks(
        window,
        {{QStringLiteral("訂正の場合は明細行をクリックして訂正してください。追加の場合は　　　　　　をクリックしてください。"),
          QStringLiteral("Command5")},
         {QStringLiteral("全てのデータを削除する場合は　　　　　　をクリックしてください。"), QStringLiteral("Command7")}});
}

// 人数 is the number of students listed, as dayroll counts them: teachers and teachers' cards are left out.
TEST_P(AuthenticationWindowTest, TheCountIsTheNumberOfStudentsListed)
{
    // The ten-digit card is listed, making 5 rows, but the count stays 3. Neither it nor teacher
    // 1002 counts as a student.
    addRaw(QStringLiteral("9999900001"), QStringLiteral("08:30:00"), {}, 1, QString(""));
    open();
    EXPECT_EQ(grid()->rowCount(), 5);
    EXPECT_EQ(control<QLineEdit>("fninsu")->text(), "3");
    window->close();

    addRaw(QStringLiteral("1001"), QStringLiteral("10:00:00"), {}, 1, QString(""), 2);
    // With the context on period 2, the window lists only 1001's period-2 row, and the count is 1.
    state.context.currentPeriod = 2;
    open();
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(control<QLineEdit>("fninsu")->text(), "1");
}

TEST_P(AuthenticationWindowTest, LatenessLimitBox)
{
    open();
    struct Case {
        const char* text;
        QString message;
    };
    // Each refused text shows exactly one message and asks nothing. Only 60 gets the "too large"
    // wording.
    const Case refused[] = {
        {"abc", QStringLiteral("遅刻限度を分で入力してください")},
        {"-5", QStringLiteral("遅刻限度を分で入力してください")},
        {"2.5", QStringLiteral("遅刻限度を分で入力してください")},
        {"60", QStringLiteral("遅刻限度にも限度があります")},
    };
    for (const Case& c : refused) {
        dialogs.messages.clear();
        type("fchikokugndo", QString::fromUtf8(c.text));
        EXPECT_EQ(dialogs.messages, QStringList{c.message}) << c.text;
        EXPECT_TRUE(dialogs.questions.isEmpty());
    }

    // Answering No leaves the stored limit unset. The question defaults to No.
    dialogs.answers = {Answer::No};
    type("fchikokugndo", "5");
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("遅刻限度を変更しますか？")});
    EXPECT_EQ(dialogs.defaultButtons, std::vector{platform::DefaultButton::No}); // Yes re-judges stored rows
    EXPECT_EQ(common::savedValue(ctx.master, common::LatenessLimit), QString());

    // Period 1 starts 08:50: with a limit of 5 minutes, 08:40 and 08:45 are present, 09:20 absent.
    dialogs.answers = {Answer::Yes};
    // With the limit saved, the stored rows are re-judged and relisted: 3003's 遅刻 becomes blank,
    // and the teacher's judgement stays blank.
    type("fchikokugndo", "5", nullptr, Qt::Key_Tab);
    EXPECT_EQ(common::savedValue(ctx.master, common::LatenessLimit), QStringLiteral("5"));
    EXPECT_EQ(column(5), (QStringList{"", "", "", "欠席"}));
}

TEST_P(AuthenticationWindowTest, LateStartChange)
{
    open();
    dialogs.answers = {Answer::No};
    // Answering No to the late-start question neither checks the box nor shows a message.
    click("Command6");
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("遅刻時間を変更しますか？")});
    EXPECT_EQ(dialogs.defaultButtons, std::vector{platform::DefaultButton::No});
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Each bad late start is refused with one message, and the focus goes back to the late-start
    // box.
    for (const char* bad : {"", "0:00:00", "abc"}) {
        dialogs.answers = {Answer::Yes};
        dialogs.messages.clear();
        control<QLineEdit>("fchikoku")->setText(QString::fromUtf8(bad));
        click("Command6");
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("遅刻時間を正しく入力してください")}) << bad;
        EXPECT_EQ(window->focusWidget(), control<QLineEdit>("fchikoku"));
    }

    // Late start 08:42, limit 08:50 + 30: 08:40 present, 08:45 late, 09:20 absent.
    dialogs.answers = {Answer::Yes};
    dialogs.messages.clear();
    control<QLineEdit>("fchikoku")->setText("8:42");
    click("Command6");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Only the judgements change; the rows keep their entry-time order.
    EXPECT_EQ(column(1), (QStringList{"3003", "1002", "1004", "1001"}));
    EXPECT_EQ(column(5), (QStringList{"", "", "遅刻", "欠席"}));
}

TEST_P(AuthenticationWindowTest, DeleteRemovesThePeriodAndReturnsToIntake)
{
    addRaw(QStringLiteral("5005"), QStringLiteral("08:45:00"), {}, 1, QString(""), 1, QStringLiteral("KB"));
    // The window lists four rows, but the table holds six: these two are stored under subject KB
    // and under period 2.
    addRaw(QStringLiteral("5006"), QStringLiteral("09:45:00"), {}, 1, QString(""), 2);
    open();
    dialogs.answers = {Answer::No};
    click("Command7");
    // No leaves all six rows and the window.
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")), 6);
    EXPECT_TRUE(window);

    dialogs.answers = {Answer::Yes};
    click("Command7");
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("全てのデータを削除しますか？"));
    EXPECT_EQ(dialogs.defaultButtons.back(), platform::DefaultButton::No);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("全てのデータを削除しました"));
    // Yes deletes the five period-1 rows across both subjects and keeps 5006 of period 2. The
    // window then gives way to the intake screen.
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")), 1);
    EXPECT_EQ(openWindow(QStringLiteral("出席認証")), nullptr);
    EXPECT_NE(openWindow(QStringLiteral("出席データ取込")), nullptr);
}

TEST_P(AuthenticationWindowTest, EndOrTheFrameReturnsToIntake)
{
    // Both 終了 (Command2) and closing by the frame return to the intake screen, and the four raw
    // rows stay.
    for (const bool byFrame : {false, true}) {
        SCOPED_TRACE(byFrame ? "frame" : "終了");
        open();
        if (byFrame)
            windowtesting::closeByFrame(window); // this window stands in the intake screen's place
        else
            click("Command2");
        EXPECT_EQ(openWindow(QStringLiteral("出席認証")), nullptr);
        QWidget* intake = openWindow(QStringLiteral("出席データ取込"));
        ASSERT_NE(intake, nullptr);
        EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")), 4);
        // The intake screen is closed so that the next turn starts from the authentication window
        // alone.
        intake->close();
    }
}

TEST_P(AuthenticationWindowTest, PeriodAndSubjectBoxes)
{
    open();
    dialogs.answers = {Answer::No};
    type("fjigen", "3");
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("時限を変更しますか？"));
    // No puts the box back to 1 and keeps the listed lesson.
    EXPECT_EQ(dialogs.defaultButtons.back(), platform::DefaultButton::Yes); // only the box changes
    EXPECT_EQ(control<QLineEdit>("fjigen")->text(), "1");

    dialogs.answers = {Answer::Yes};
    type("fjigen", "3");
    EXPECT_EQ(control<QLineEdit>("fjigen")->text(), "3");
    // Command1 relists the lesson still shown, and that resets the box to its period 1.
    click("Command1");
    EXPECT_EQ(control<QLineEdit>("fjigen")->text(), "1");

    // Code "0" and unknown "ZZ" are refused with the same message, and the focus stays in the code
    // box. Once KB is registered, typing it selects 数学 in the picker.
    type("fkamokucd", "0");
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("Subjlistに未登録です。"));
    type("fkamokucd", "ZZ");
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("Subjlistに未登録です。"));
    EXPECT_EQ(window->focusWidget(), control<QLineEdit>("fkamokucd"));
    addSubject(QStringLiteral("KB"), QStringLiteral("数学"));
    type("fkamokucd", "KB");
    EXPECT_EQ(control<QComboBox>("fkamoku")->currentText(), QStringLiteral("数学"));
}

// Only a subject chosen from the picker's list sets the subject code; text typed into the picker and
// entered joins neither the list nor the code box.
TEST_P(AuthenticationWindowTest, TypedPickerTextIsNoSubjectChoice)
{
    addSubject(QStringLiteral("KB"), QStringLiteral("数学"));
    open();
    auto* picker = control<QComboBox>("fkamoku");
    // The picker holds KA-国語 and the added 数学.
    ASSERT_EQ(picker->count(), 2);
    picker->lineEdit()->setText(QStringLiteral("abc"));
    QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(picker->count(), 2);
    EXPECT_EQ(control<QLineEdit>("fkamokucd")->text(), kSubject);

    picker->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
    // choice from the list would emit it.
    emit picker->activated(1);
    EXPECT_EQ(control<QLineEdit>("fkamokucd")->text(), QStringLiteral("KB"));
}

// A lesson of touches after the last period (period 0) takes a new limit without an error.
TEST_P(AuthenticationWindowTest, NewLimitOnALessonOutsideEveryPeriod)
{
    // The row is stored under period 0 with no judgement code.
    addRaw(QStringLiteral("1001"), QStringLiteral("17:40:00"), {}, {}, QString(""), 0);
    state.context.currentPeriod = 0;
    open();
    dialogs.answers = {Answer::Yes};
    type("fchikokugndo", "5");
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("遅刻限度を変更しますか？")});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(common::savedValue(ctx.master, common::LatenessLimit), QStringLiteral("5"));
    // The single period-0 row is still listed after the re-judge.
    EXPECT_EQ(column(1), QStringList{"1001"});
}

TEST_P(AuthenticationWindowTest, AuthenticatesAndReturnsToIntake)
{
    open();
    // The four period-1 rows move into 出席認証データ, the raw table is emptied, and the intake screen
    // replaces the window.
    click("Command3");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("認証完了")});
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ WHERE Sjigen = 1")), 4);
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")), 0);
    EXPECT_EQ(openWindow(QStringLiteral("出席認証")), nullptr);
    EXPECT_NE(openWindow(QStringLiteral("出席データ取込")), nullptr);
}

TEST_P(AuthenticationWindowTest, RefusedSubjectKeepsTheScreen)
{
    open();
    // For code "0" the message names the subject and the focus goes to the picker. For the unknown
    // "ZZ" the focus goes to the code box. Neither case deletes rows or closes the window.
    control<QLineEdit>("fkamokucd")->setText("0");
    click("Command3");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("科目を先に入力してください ")});
    EXPECT_EQ(window->focusWidget(), control<QComboBox>("fkamoku"));
    control<QLineEdit>("fkamokucd")->setText("ZZ");
    click("Command3");
    EXPECT_EQ(window->focusWidget(), control<QLineEdit>("fkamokucd"));
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")), 4);
    EXPECT_TRUE(window && window->isVisible());
}

// Changing the period box names where the rows are stored; it never makes the screen authenticate,
// correct or delete another lesson's rows, even after the correction dialog was opened meanwhile.
TEST_P(AuthenticationWindowTest, ChangedPeriodNeverSwitchesTheListedLesson)
{
    // 6006 is a period-2 row of the same subject. It must survive the authentication of the
    // period-1 rows stored under period 2.
    addRaw(QStringLiteral("6006"), QStringLiteral("09:45:00"), {}, 1, QString(""), 2);
    open();
    dialogs.answers = {Answer::Yes};
    // The box now says period 2, but the window still lists period 1.
    type("fjigen", "2");
    click("Command5");
    QWidget* dialog = openWindow(QStringLiteral("出席訂正"));
    ASSERT_NE(dialog, nullptr);
    // The added row enters at 8:49 for card 1001.
    type("fstime", "8:49", dialog, Qt::Key_Tab);
    control<QLineEdit>("fgno", dialog)->setText("1001");
    click("OKButton", dialog);
    EXPECT_EQ(openWindow(QStringLiteral("出席訂正")), nullptr);
    // The correction went into the listed lesson.
    EXPECT_EQ(value(ctx.attendance,
                    QStringLiteral("SELECT Stime FROM 出席データ WHERE Sgno = '1001' AND Sjigen = 1"))
                  .toString(),
              "08:49:00");
    EXPECT_EQ(state.context.currentPeriod, 1);

    // The refill after the dialog set the box back; type the new period again and authenticate.
    dialogs.answers = {Answer::Yes};
    type("fjigen", "2");
    click("Command3");
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("認証完了"));
    // The four listed period-1 rows are stored under period 2. 6006 is not among them and stays in
    // the raw table, while period 1's raw rows are gone.
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ WHERE Sjigen = 2")), 4);
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ WHERE Sgno = '6006'")), 0);
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ WHERE Sjigen = 2")), 1);
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ WHERE Sjigen = 1")), 0);
}

// While the authentication runs (during its repaint passes) the screen takes no command and cannot close.
TEST_P(AuthenticationWindowTest, TakesNoCommandWhileAuthenticating)
{
    open();
    bool checked = false;
    // A zero-delay timer fires in the event passes that the authentication runs while it repaints.
    // It therefore checks the window mid-run; checked proves it ran.
    QTimer::singleShot(0, window, [&] {
        checked = true;
        EXPECT_TRUE(window->isAuthenticating());
        EXPECT_TRUE(control<QProgressBar>("PB1")->isVisible());
        for (const char* name : {"Command1", "Command2", "Command3", "Command5", "Command7"})
            EXPECT_FALSE(control<QPushButton>(name)->isEnabled()) << name;
        EXPECT_FALSE(grid()->isEnabled());
        // While running, close() is refused and returns false.
        EXPECT_FALSE(window->close());
    });
    click("Command3");
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("認証完了")});
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), 4);
}

// A second press of 認証 while the authentication runs starts nothing: the lesson is authenticated once.
TEST_P(AuthenticationWindowTest, ASecondPressWhileAuthenticatingStartsNothing)
{
    open();
    int turnsWhileRunning = 0;
    // The nested click of Command3 during the run is ignored: one 認証完了 message and four stored
    // rows, not eight.
    QTimer::singleShot(0, window, [&] {
        ++turnsWhileRunning;
        click("Command3");
    });
    click("Command3");
    EXPECT_EQ(turnsWhileRunning, 1);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("認証完了")});
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), 4);
    EXPECT_NE(openWindow(QStringLiteral("出席データ取込")), nullptr);
}

VELMORA_ON_BOTH_ENGINES(AuthenticationWindowTest);
