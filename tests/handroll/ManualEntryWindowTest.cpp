/*
 * Drives the manual attendance entry window through its widgets and checks what it shows and what
 * it writes to the work table and the authenticated table. Most tests open the window with open(),
 * seed the KA lesson for period 2 with seedThroughWindow(), then click cells or buttons and read
 * back grid text, cell colours, recorded dialogs and database rows. Answers to a question are put
 * in dialogs.answers before the click that asks it. Closing and reopening the window within one
 * test exercises how a lesson left in the work table is resumed.
 */
#include "WindowFixture.h"

using namespace handroll;

namespace {
// Backgrounds the tests compare against: white is the plain band, silver the alternate band, and
// yellow marks the highlighted row or a row whose judgement is not present.
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kYellow(255, 255, 0);
// Grid rows right after seeding, as listed() joins columns 1 to 7: number, name, kana, empty entry
// and exit times, code 0 and an empty judgement name.
const QStringList kSeededList{"1001|青木 一郎|ｶﾅ1001|||0|", "1002|井上 花子|ｶﾅ1002|||0|", "1003|上田 三郎|ｶﾅ1003|||0|"};
} // namespace

class ManualEntryWindowTest : public HandrollWindowTest {};

// The date box starts with the fixture's date written with a four-digit year, unlike the two-digit
// form that work rows hold.
TEST_P(ManualEntryWindowTest, AStartWithAnEmptyWorkTableShowsTodayAndAnEmptyGrid)
{
    open();
    EXPECT_EQ(window->objectName(), "handroll");
    EXPECT_EQ(window->windowTitle(), "handroll");
    EXPECT_EQ(control<QLabel>("Label1")->text(), "handroll");
    EXPECT_EQ(control<QLabel>("Label4")->text(),
              "氏名をクリックすると写真が表示され、判定をクリックすると欠席・遅刻･早退の順に状態がかわります　");
    // Two captions end in a space and EXPECT_EQ compares exactly, so those spaces are part of what
    // is checked.
    const std::pair<const char*, const char*> buttons[] = {
        {"Command3", "追加"}, {"Command2", "データクリアー "}, {"Command1", "認証 "}, {"bt_end", "終了"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(control<QPushButton>(name)->text(), caption);

    QStringList items;
    // The picker holds the subject master entries as code, dash, name, with nothing chosen yet.
    for (int i = 0; i < subject()->count(); ++i)
        items << subject()->itemText(i);
    EXPECT_EQ(items, (QStringList{"KA-国語", "MA-数学"}));
    EXPECT_EQ(subject()->currentText(), "");
    EXPECT_EQ(box("fymd")->text(), "2026/06/15");
    EXPECT_EQ(box("fjigen")->text(), "");

    EXPECT_TRUE(grid()->isVisible());
    // With no lesson picked the grid is shown with its headings and no rows; column 0 has an empty
    // heading and the tests read columns 1 to 7.
    EXPECT_EQ(grid()->rowCount(), 0);
    QStringList headings;
    for (int column = 0; column < grid()->columnCount(); ++column)
        headings << grid()->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headings, (QStringList{"", "学籍番号", "氏名", "カナ", "出席時間", "退席時間", "判定", "判定名"}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(ManualEntryWindowTest, ASubjectAndAPeriodSeedTheLessonAndListItInBands)
{
    open();
    pickSubject("KA-国語"); // no period yet: nothing seeded
    EXPECT_TRUE(workRows().isEmpty());
    // Without a period nothing can be seeded, and focus moves to the period box so the period is
    // typed next.
    EXPECT_EQ(focused(), "fjigen");

    // Enter in the period box with a subject chosen seeds one row per registered student, code 0
    // and a null name, here three rows.
    type("fjigen", "2");
    EXPECT_EQ(workRows(), (QStringList{"1001|26/06/15|2|KA|0|<null>", "1002|26/06/15|2|KA|0|<null>",
                                       "1003|26/06/15|2|KA|0|<null>"}));
    EXPECT_EQ(listed(), kSeededList);
    // The count box shows how many rows the lesson lists.
    EXPECT_EQ(box("fninsu")->text(), "3");
    EXPECT_TRUE(grid()->isVisible());
    // Grid rows counted from the header: 1 and 3 keep their colour, 2 is silver.
    EXPECT_EQ(background(1, 1), kSilver);
    // The silver band covers the row through its last column, 7.
    EXPECT_EQ(background(1, 7), kSilver);
    EXPECT_NE(background(0, 1), kSilver);

    // Another subject while the lesson is open seeds nothing and lists the lesson's rows.
    pickSubject("MA-数学");
    // The listing still comes from the work table, not from the newly picked subject.
    EXPECT_EQ(listed(), kSeededList);
    EXPECT_EQ(workRows().size(), 3);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(ManualEntryWindowTest, FiveClicksOnAJudgementComeBackToPresentAndEachIsStored)
{
    open();
    seedThroughWindow();
    // Each click moves the judgement one step through codes 1 to 4 with their names, and the fifth
    // comes back to 0 with an empty name.
    const QStringList expected[] = {{"1", "欠席"}, {"2", "遅刻"}, {"3", "早退"}, {"4", "遅刻,早退"}, {"0", ""}};
    for (const QStringList& step : expected) {
        clickCell(0, 6);
        EXPECT_EQ(cell(0, 6), step[0]);
        EXPECT_EQ(cell(0, 7), step[1]);
        // Every click is written to the work row at once; after the fifth click the name is stored
        // as an empty string, not the null a fresh row holds.
        EXPECT_EQ(workRows()[0], QStringLiteral("1001|26/06/15|2|KA|%1|%2").arg(step[0], step[1]));
    }
    // The clicked row itself is highlighted; column 3 stands for any of its cells.
    EXPECT_EQ(background(0, 3), kYellow);

    // A click elsewhere moves the highlight and leaves the judgement alone.
    clickCell(2, 3);
    // Row 0 is present again and lies on the plain band, so it returns to white when the highlight
    // leaves.
    EXPECT_EQ(background(0, 3), kWhite);
    EXPECT_EQ(background(2, 3), kYellow);
    EXPECT_EQ(cell(2, 6), "0");
    clickCell(1, 1);
    EXPECT_EQ(background(2, 3), kWhite);
    EXPECT_EQ(background(1, 3), kYellow);
    // A click on any column other than the judgement only moves the highlight, so the stored row
    // keeps code 0 and its null name.
    EXPECT_EQ(workRows()[1], "1002|26/06/15|2|KA|0|<null>");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A student marked anything but present shows yellow once the highlight has moved on, and again when
// the lesson is listed afresh (a restart resumes it); a present student keeps his band.
TEST_P(ManualEntryWindowTest, AJudgementShowsTheSameColourAfterAClickAndAfterAResume)
{
    open();
    seedThroughWindow();
    clickCell(0, 6); // 1001 absent
    clickCell(1, 6);
    clickCell(1, 6); // 1002 late
    clickCell(2, 3); // the highlight moves to 1003, present
    // Once unhighlighted, a non-present row is yellow in every column, not its band colour.
    EXPECT_EQ(background(0, 1), kYellow);
    EXPECT_EQ(background(1, 7), kYellow);
    clickCell(2, 6);
    clickCell(2, 6);
    clickCell(2, 6);
    clickCell(2, 6);
    clickCell(2, 6); // back to present, still highlighted
    clickCell(0, 3);
    // Row 2 is present after five clicks and sits on the plain band, so it goes back to white.
    EXPECT_EQ(background(2, 1), kWhite);

    window->close();
    // Every window is closed so the next open() starts afresh and has to rebuild the lesson from
    // the work table.
    windowtesting::closeAllWindows();
    open();
    EXPECT_EQ(listed(), (QStringList{"1001|青木 一郎|ｶﾅ1001|||1|欠席", "1002|井上 花子|ｶﾅ1002|||2|遅刻",
                                     "1003|上田 三郎|ｶﾅ1003|||0|"}));
    // After the resume row 1, which would be silver, is yellow too: a non-present judgement wins
    // over the band.
    for (int column = 1; column <= 7; ++column) {
        EXPECT_EQ(background(0, column), kYellow) << column;
        EXPECT_EQ(background(1, column), kYellow) << column;
        EXPECT_EQ(background(2, column), kWhite) << column;
    }
}

TEST_P(ManualEntryWindowTest, AClickOnARowThatAnotherPcRemovedIsTold)
{
    open();
    seedThroughWindow();
    // Removes the row behind grid row 1, as another PC would, so the click's store finds no
    // matching row.
    sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ手動 WHERE SGno = '1002'"));
    clickCell(1, 6);
    EXPECT_EQ(dialogs.messages, QStringList{"エラー0001"});
    // The grid cell already shows the new code 1 although nothing was stored.
    EXPECT_EQ(cell(1, 6), "1");
}

TEST_P(ManualEntryWindowTest, AnUnfinishedLessonIsResumedAfterARestart)
{
    open();
    seedThroughWindow();
    // Row 1002 is marked and the window closed without authenticating, leaving the lesson in the
    // work table.
    clickCell(1, 6);
    window->close();
    windowtesting::closeAllWindows();

    open();
    EXPECT_EQ(subject()->currentText(), "KA-国語");
    // Subject, date and period come back from the work rows, so the date shows the stored
    // two-digit-year form rather than the four-digit one.
    EXPECT_EQ(box("fymd")->text(), "26/06/15");
    EXPECT_EQ(box("fjigen")->text(), "2");
    EXPECT_EQ(listed(), (QStringList{kSeededList[0], "1002|井上 花子|ｶﾅ1002|||1|欠席", kSeededList[2]}));

    // A subject missing from the subject master comes back as its bare code.
    window->close();
    // Every work row now carries a subject code that the subject master lacks.
    sql(ctx.attendance, QStringLiteral("UPDATE 出席データ手動 SET Skamoku = 'ZZ'"));
    open();
    EXPECT_EQ(subject()->currentText(), "ZZ");
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(ManualEntryWindowTest, ThePeriodFieldTakesOnlyPeriodsOneToSix)
{
    open();
    pickSubject("KA-国語");
    // Each value fails the Enter check: outside 1 to 6, empty, not a number, or not a whole
    // number.
    for (const QString period : {"0", "7", "", "x", "1.5"}) {
        SCOPED_TRACE(period.toStdString());
        dialogs.messages.clear();
        type("fjigen", period);
        EXPECT_EQ(dialogs.messages, QStringList{"時限を正しく入力してください"});
        EXPECT_EQ(focused(), "fjigen");
    }
    // No refused period seeded anything.
    EXPECT_TRUE(workRows().isEmpty());

    // Only Enter tests the range: a subject click seeds period 7.
    box("fjigen")->setText("7");
    pickSubject("KA-国語");
    EXPECT_EQ(workRows().size(), 3);
    // The period is stored as typed, 7 included.
    EXPECT_EQ(workRows()[0], "1001|26/06/15|7|KA|0|<null>");
}

TEST_P(ManualEntryWindowTest, ChoosingAnAuthenticatedLessonKeepsAnotherLessonsWork)
{
    // Another lesson (MA, period 3) has unfinished work and the default lesson (KA, period 2) is
    // already authenticated.
    addWorkRow("2001", lesson(3, "MA"), 1, "欠席");
    addAuthenticated("1001", lesson());
    open();
    // Opening resumes the MA work, so the picker shows MA.
    EXPECT_EQ(subject()->currentText(), "MA-数学");

    box("fjigen")->setText("2");
    pickSubject("KA-国語");
    EXPECT_EQ(dialogs.messages,
              QStringList{"認証データがすでにあります\n入力中の別の授業（26/06/15 3時限 MA）のデータはそのまま残しています"});
    // Neither the MA work row nor its listing is touched by the refused pick.
    EXPECT_EQ(workRows(), QStringList{"2001|26/06/15|3|MA|1|欠席"});
    EXPECT_EQ(listed(), QStringList{"2001|江藤 四郎|ｶﾅ2001|||1|欠席"});
}

TEST_P(ManualEntryWindowTest, ASubjectWithoutRegistrationsShowsZero)
{
    open();
    box("fjigen")->setText("2");
    pickSubject("MA-数学");
    // No student is registered for MA here, so the message appears, the count is 0 and the grid
    // stays visible but empty.
    EXPECT_EQ(dialogs.messages, QStringList{"履修マスターに登録がありません"});
    EXPECT_EQ(box("fninsu")->text(), "0");
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_EQ(grid()->rowCount(), 0);
}

TEST_P(ManualEntryWindowTest, ClearAsksThenEmptiesTheLessonButKeepsDateAndCount)
{
    open();
    seedThroughWindow();
    // The question defaults to No, and a No answer clears nothing.
    dialogs.answers = {platform::Answer::No};
    click("Command2");
    EXPECT_EQ(dialogs.questions, QStringList{"データをクリアーしますか？"});
    EXPECT_EQ(dialogs.defaultButtons, std::vector{platform::DefaultButton::No});
    EXPECT_EQ(workRows().size(), 3);

    // Yes empties the work table and resets subject and period, while the date and the count box
    // keep their values and focus returns to the subject picker.
    dialogs.answers = {platform::Answer::Yes};
    click("Command2");
    EXPECT_TRUE(workRows().isEmpty());
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_EQ(subject()->currentText(), "");
    EXPECT_EQ(box("fjigen")->text(), "");
    EXPECT_EQ(box("fymd")->text(), "2026/06/15");
    EXPECT_EQ(box("fninsu")->text(), "3");
    EXPECT_EQ(focused(), "fkamoku");
}

TEST_P(ManualEntryWindowTest, AuthenticationRefusesIncompleteFields)
{
    open();
    seedThroughWindow();
    struct Case {
        QString subjectText, date, period, message, focus;
    };
    // The cases run in order on the same seeded rows; each asks the question first and only then
    // checks the fields, stopping at the first one that fails.
    const Case cases[] = {
        {"", "2026/06/15", "2", "科目を選択してください", "fkamoku"},
        {"KA-国語", "", "2", "日付を入力してください", "fymd"},
        {"KA-国語", "6月15日", "2", "日付を入力してください", "fymd"},
        {"KA-国語", "2026/06/15", "", "時限を入力してください", "fjigen"},
        {"KA-国語", "2026/06/15", "x", "時限を入力してください", "fjigen"},
        {"KA-国語", "2026/06/15", "0", "時限は1～6を入力してください", "fjigen"},
        {"KA-国語", "2026/06/15", "7", "時限は1～6を入力してください", "fjigen"},
        {"KA-国語", "2026/06/15", "3",
         "入力中のデータは別の授業（26/06/15 2時限 KA）のものです。科目・日付・時限を確認してください。", "Command1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        subject()->setEditText(c.subjectText);
        box("fymd")->setText(c.date);
        box("fjigen")->setText(c.period);
        dialogs.messages.clear();
        dialogs.questions.clear();
        dialogs.answers = {platform::Answer::Yes};
        // Focus is put on the button first so the lesson-mismatch case can show that no field
        // takes it.
        control<QPushButton>("Command1")->setFocus();
        click("Command1");
        EXPECT_EQ(dialogs.questions, QStringList{"認証しますか？"});
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(focused(), c.focus);
    }
    // Answering No leaves the work rows and writes nothing to the authenticated table.
    dialogs.answers = {platform::Answer::No};
    click("Command1");
    EXPECT_EQ(workRows().size(), 3);
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), 0);
}

TEST_P(ManualEntryWindowTest, AuthenticationStoresTheLessonAndResetsTheWindow)
{
    open();
    seedThroughWindow();
    clickCell(0, 6);
    // A date without leading zeros still matches the rows seeded under the same day.
    box("fymd")->setText("2026/6/15"); // another form of the same day
    dialogs.answers = {platform::Answer::Yes};
    click("Command1");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    // One authenticated row per work row, with present and absent swapped: 1001's work code 1
    // becomes 0, and the untouched code 0 rows become 1 with an empty name.
    EXPECT_EQ(rows(ctx.attendance, QStringLiteral("SELECT Sgno, Sdate, Sjigen, Skamoku, Shantei, ShanteiN "
                                                  "FROM 出席認証データ ORDER BY Sgno")),
              (QStringList{"1001|26/06/15|2|KA|0|欠席", "1002|26/06/15|2|KA|1|", "1003|26/06/15|2|KA|1|"}));
    EXPECT_TRUE(workRows().isEmpty());
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_EQ(subject()->currentText(), "");
    EXPECT_EQ(box("fjigen")->text(), "");
    // The date box keeps what was typed.
    EXPECT_EQ(box("fymd")->text(), "2026/6/15");
    EXPECT_EQ(box("fninsu")->text(), "3");

    // The lesson cannot be entered again.
    box("fjigen")->setText("2");
    pickSubject("KA-国語");
    // The lesson now has authenticated rows, so seeding it again is refused and writes nothing.
    EXPECT_EQ(dialogs.messages, QStringList{"認証データがすでにあります"});
    EXPECT_TRUE(workRows().isEmpty());
}

TEST_P(ManualEntryWindowTest, TheEndButtonOrTheFrameStartsTheLauncherAndClosesEveryWindow)
{
    // Runs once closing through the end button and once through the window frame; starter records
    // what each close starts.
    for (const bool byFrame : {false, true}) {
        SCOPED_TRACE(byFrame ? "frame" : "終了");
        starter.started.clear();
        open();
        seedThroughWindow();
        // These two clicks open the extra top-level windows checked next, so the close has other
        // windows to take down.
        click("Command3");
        clickCell(0, 2);
        ASSERT_NE(windowtesting::openTopLevelWindow("出席訂正"), nullptr);
        ASSERT_NE(windowtesting::openTopLevelWindow("写真"), nullptr);

        if (byFrame)
            windowtesting::closeByFrame(window);
        else
            click("bt_end");
        // Either way only the menu program is started and no window of the program is left open.
        EXPECT_EQ(starter.started, QStringList{"menu"});
        EXPECT_EQ(windowtesting::openTopLevelWindow("handroll"), nullptr);
        EXPECT_EQ(windowtesting::openTopLevelWindow("出席訂正"), nullptr);
        EXPECT_EQ(windowtesting::openTopLevelWindow("写真"), nullptr);
    }
}

VELMORA_ON_BOTH_ENGINES(ManualEntryWindowTest);
