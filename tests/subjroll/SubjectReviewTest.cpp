/*
 * Checks the subject review from two sides: the loading routines on a bare fixture, and
 * ReviewWindow with its grid, subject picker and buttons on a fixed K1. The grid keeps two heading
 * rows, months and then days with captions, above the student rows. Number and name sit in columns
 * 1 and 2, lessons start at column 3, and the rate is in column 34. The window's record card
 * opener is replaced by a lambda that records the clicked numbers, except in the test that opens
 * the real card.
 */
#include "SubjrollFixture.h"
#include "routines/SubjectReview.h"
#include "windows/ReviewWindow.h"
#include "recordcard/windows/RecordCard.h"
#include <QLabel>
#include <QPointer>
#include <QTableWidget>

using namespace subjroll;

namespace {

const QString kReview = QStringLiteral("出席確認");

// "yy/mm/dd" of the n-th lesson day from 1 April 2026 on.
QStringList lessonDates(int count)
{
    // The dates are consecutive calendar days, so 40 of them run from 26/04/01 to 26/05/10.
    QStringList dates;
    for (int i = 0; i < count; ++i)
        dates << QDate(2026, 4, 1).addDays(i).toString(QStringLiteral("yy/MM/dd"));
    return dates;
}

QString marksOf(const ReviewRow& row, int count)
{
    // Empty mark texts become '.', so each lesson keeps one character and positions can be
    // compared.
    QString marks;
    for (int i = 0; i < count; ++i)
        marks += markText(row.marks[i]).isEmpty() ? QStringLiteral(".") : markText(row.marks[i]);
    return marks;
}

} // namespace

class SubjectReviewTest : public SubjrollTest {};

TEST_P(SubjectReviewTest, FortyLessonsShowThirtyOneAndTheRateCountsAllForty)
{
    addLessonList(QStringLiteral("K1"), lessonDates(40));
    enrol(QStringLiteral("1001"), QStringLiteral("K1"));
    // Absent on lessons 0, 2 and 35 to 37, so 35 of 40 were attended.
    QVariantList codes(40, QStringLiteral("1"));
    for (int i : {0, 2, 35, 36, 37})
        codes[i] = QStringLiteral("0");
    addTally(QStringLiteral("K1"), QStringLiteral("1001"), codes, 40, 35);

    const auto headings = loadLessonHeadings(state.context, QStringLiteral("K1"));
    ASSERT_TRUE(headings);
    EXPECT_EQ(headings->heldLessonCount, 40);
    EXPECT_EQ(headings->lessons[0].month, QStringLiteral("4"));
    EXPECT_EQ(headings->lessons[0].day, QStringLiteral("1"));
    // Index 30 is thirty days after 1 April, which is 1 May.
    EXPECT_EQ(headings->lessons[30].month, QStringLiteral("5"));
    EXPECT_EQ(headings->lessons[30].day, QStringLiteral("1"));

    const auto rows = loadReviewRows(state.context, QStringLiteral("K1"), ReviewOrder::ByNumber, 40);
    ASSERT_EQ(rows.size(), 1u);
    // Only kShownLessons marks are compared, 3 plus 28. The absences from index 35 on lie beyond
    // them, yet the rate 35/40 = 87.5 still counts them.
    EXPECT_EQ(marksOf(rows[0], kShownLessons), QStringLiteral("／○／") + QString(28, u'○'));
    EXPECT_EQ(reviewRateText(rows[0], 40), QStringLiteral("87.5"));
}

TEST_P(SubjectReviewTest, AttendedOrderPutsRowsWithoutATallyFirstAndTiesByNumber)
{
    addLessonList(QStringLiteral("K1"), lessonDates(3));
    for (const char* number : {"1005", "1004", "1003", "1002", "1001", "0999"})
        enrol(number, QStringLiteral("K1"));
    // Attended counts: 1005 has 2, 1004 has 1, 1003 has 3 and 1002 has 2.
    addTally(QStringLiteral("K1"), QStringLiteral("1005"), {"1", "1", "0"}, 3, 2);
    addTally(QStringLiteral("K1"), QStringLiteral("1004"), {"0", "0", "1"}, 3, 1);
    addTally(QStringLiteral("K1"), QStringLiteral("1003"), {"1", "1", "1"}, 3, 3);
    addTally(QStringLiteral("K1"), QStringLiteral("1002"), {"1", "0", "1"}, 3, 2);
    // 1001 and 0999 have no tally row; another subject's row of 1001 does not count.
    addTally(QStringLiteral("K2"), QStringLiteral("1001"), {"1", "1", "1"}, 3, 3);
    // Only 1002 gets a master row; the others show the starred name.
    addStudent(QStringLiteral("1002"), QStringLiteral("佐藤 花子"));

    auto numbers = [&](ReviewOrder order) {
        QStringList list;
        for (const ReviewRow& row : loadReviewRows(state.context, QStringLiteral("K1"), order, 3))
            list << row.number + u':' + row.name + u':' + reviewRateText(row, 3);
        return list;
    };
    const QString missing = QStringLiteral("＊＊　＊＊");
    // Rows without a tally come first at 0.0 in number order. Then come 1004 with 1 of 3, the tie
    // of 1002 and 1005 at 2 of 3 broken by number, and 1003 last.
    EXPECT_EQ(numbers(ReviewOrder::ByAttended),
              (QStringList{"0999:" + missing + ":0.0", "1001:" + missing + ":0.0", "1004:" + missing + ":33.3",
                           QStringLiteral("1002:佐藤 花子:66.7"), "1005:" + missing + ":66.7",
                           "1003:" + missing + ":100.0"}));
    // In number order the text 0999 sorts before the 1000s.
    EXPECT_EQ(numbers(ReviewOrder::ByNumber).first(), "0999:" + missing + ":0.0");
    EXPECT_EQ(numbers(ReviewOrder::ByNumber).last(), "1005:" + missing + ":66.7");
}

// The review window on a subject K1 with four lessons and three registered students.
class ReviewWindowTest : public SubjrollTest {
protected:
    void SetUp() override
    {
        SubjrollTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two lessons on 26/05/06 give columns with equal headings. 1003 is registered without a
        // master row or tally, and 1001 is also registered in K3, which has no lesson list.
        addSubject(QStringLiteral("K1"), QStringLiteral("数学"));
        addSubject(QStringLiteral("K2"), QStringLiteral("英語"));
        addSubject(QStringLiteral("K3"), QStringLiteral("化学"));
        addLessonList(QStringLiteral("K1"), {"26/04/08", "26/04/15", "26/05/06", "26/05/06"});
        addStudent(QStringLiteral("1001"), QStringLiteral("山田 太郎"));
        addStudent(QStringLiteral("1002"), QStringLiteral("佐藤 花子"));
        for (const char* number : {"1001", "1002", "1003"})
            enrol(number, QStringLiteral("K1"));
        enrol(QStringLiteral("1001"), QStringLiteral("K3"));
        addTally(QStringLiteral("K1"), QStringLiteral("1001"), {"1", "0", "", QVariant()}, 4, 1);
        addTally(QStringLiteral("K1"), QStringLiteral("1002"), {"2", "3", "4", "1"}, 4, 4);
        window = new ReviewWindow(state);
        // Records the numbers instead of opening a card, so clicks can be checked without another
        // window.
        window->setRecordCardOpener([this](common::AppContext&, const QString& number, QWidget*) {
            opened << number;
        });
        window->load();
        window->show();
        grid = control<QTableWidget>(window, QStringLiteral("MSFlexGrid1"));
        picker = control<QComboBox>(window, QStringLiteral("fkamoku"));
    }
    QString cell(int row, int column) { return windowtesting::gridCell(grid, row, column); }
    QColor colour(int row, int column) { return grid->item(row, column)->background().color(); }
    QString count() { return control<QLineEdit>(window, QStringLiteral("fninsu"))->text(); }
    void clickCell(int row, int column)
    {
        // Clicks the middle of the cell on the viewport, as a user would, so the window's own cell
        // handling runs.
        const QRect rect = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // A QPointer turns null once the window is deleted.
    QPointer<ReviewWindow> window;
    QTableWidget* grid = nullptr;
    QComboBox* picker = nullptr;
    QStringList opened;
};

TEST_P(ReviewWindowTest, TheWindowShowsItsControlsAndTheSubjectsWithTheGridInItsDesignState)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("出席確認"));
    const std::pair<const char*, const char*> texts[] = {
        {"Command1", "番号順"}, {"Command4", "出率順"}, {"Command3", "CSV出力"}, {"Command5", "外部出力"}, {"Command2", "終了"}};
    for (const auto& [name, text] : texts)
        EXPECT_EQ(control<QPushButton>(window, name)->text(), QString::fromUtf8(text));
    EXPECT_EQ(control<QLabel>(window, "Label1")->text(), QStringLiteral("subjroll"));
    EXPECT_EQ(control<QLabel>(window, "Label3")->text(), QStringLiteral("氏名をクリックするとカルテが表示されます"));
    QStringList items;
    for (int i = 0; i < picker->count(); ++i)
        items << picker->itemText(i);
    EXPECT_EQ(items, (QStringList{"K1-数学", "K2-英語", "K3-化学"}));
    EXPECT_TRUE(picker->currentText().isEmpty());
    // The grid has 37 columns and 3 rows before any subject is chosen.
    EXPECT_EQ(grid->columnCount(), 37);
    EXPECT_EQ(grid->rowCount(), 3);
    // The empty data row of the design state opens nothing.
    clickCell(2, 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(ReviewWindowTest, ChoosingASubjectFillsHeadingsMarksColoursAndRates)
{
    // Choosing K1 gives two heading rows plus one row per registered student.
    choose(picker, 0);
    EXPECT_EQ(count(), QStringLiteral("3"));
    ASSERT_EQ(grid->rowCount(), 5);
    // Two lessons on one day give two columns with the same month and day.
    QStringList months, days;
    for (int column = 3; column <= 7; ++column) {
        months << cell(0, column);
        days << cell(1, column);
    }
    // Column 7 stays empty because K1 has only four lessons.
    EXPECT_EQ(months, (QStringList{"4", "4", "5", "5", ""}));
    EXPECT_EQ(days, (QStringList{"8", "15", "6", "6", ""}));
    EXPECT_EQ(cell(1, 1), QStringLiteral("学籍番号"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("　氏　名"));
    EXPECT_EQ(cell(1, 34), QStringLiteral("出率"));

    auto row = [&](int r) {
        QStringList cells;
        for (int column = 1; column <= 7; ++column)
            cells << cell(r, column);
        cells << cell(r, 34);
        return cells.join(u'|');
    };
    // 1001 attended 1 of 4 for 25.0. 1003 has no tally row, so every lesson shows ／ and the rate
    // is 0.0.
    EXPECT_EQ(row(2), QStringLiteral("1001|山田 太郎|○|／|／|／||25.0"));
    EXPECT_EQ(row(3), QStringLiteral("1002|佐藤 花子|遅|早|両|○||100.0"));
    EXPECT_EQ(row(4), QStringLiteral("1003|＊＊　＊＊|／|／|／|／||0.0"));

    // Rows alternate between a white and a silver band. Absences are red and 遅 and 両 are yellow,
    // while ○ and the unused columns 35 and 36 keep the band.
    const QColor white(255, 255, 255), silver(192, 192, 192), red(255, 0, 0), yellow(255, 255, 0);
    EXPECT_EQ(colour(2, 1), white);
    EXPECT_EQ(colour(2, 3), white); // ○ keeps the band
    for (int column : {4, 5, 6})    // "0", "" and unset: all absent and red
        EXPECT_EQ(colour(2, column), red) << column;
    EXPECT_EQ(colour(3, 1), silver);
    EXPECT_EQ(colour(3, 3), yellow);
    EXPECT_EQ(colour(3, 5), yellow);
    EXPECT_EQ(colour(3, 6), silver);
    EXPECT_EQ(colour(3, 35), silver);
    EXPECT_EQ(colour(3, 36), silver);
    EXPECT_TRUE(cell(3, 35).isEmpty());
    EXPECT_EQ(colour(4, 3), red);

    // Attended order puts 1003 with 0 before 1001 with 1 and 1002 with 4. Command1 then returns to
    // number order.
    click(window, QStringLiteral("Command4"));
    EXPECT_EQ(state.reviewOrder, ReviewOrder::ByAttended);
    EXPECT_EQ((QStringList{cell(2, 1), cell(3, 1), cell(4, 1)}), (QStringList{"1003", "1001", "1002"}));
    click(window, QStringLiteral("Command1"));
    EXPECT_EQ((QStringList{cell(2, 1), cell(3, 1), cell(4, 1)}), (QStringList{"1001", "1002", "1003"}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(ReviewWindowTest, ASubjectWithoutRegistrationsOrWithoutLessonsIsShownAsFarAsItGoes)
{
    // Lessons but nobody registered: the headings, no data row, 0.
    addLessonList(QStringLiteral("K2"), {"26/06/01"});
    choose(picker, 1);
    // Only the two heading rows remain, and the June lesson gives month 6 in column 3.
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(count(), QStringLiteral("0"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("6"));

    // A subject without a lesson list right after one with lessons: the students without marks or rate.
    choose(picker, 0);
    // Choosing K3 right after K1 checks that K1's headings, marks and rate are cleared rather than
    // left behind.
    choose(picker, 2);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("授業がまだ行われていません")});
    EXPECT_EQ(state.heldLessonCount, 0);
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(count(), QStringLiteral("1"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("1001"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("山田 太郎"));
    for (int column : {3, 4, 34})
        EXPECT_TRUE(cell(2, column).isEmpty()) << column;
    for (int column : {1, 2, 3, 34})
        EXPECT_TRUE(cell(0, column).isEmpty() && cell(1, column).isEmpty()) << column;
}

TEST_P(ReviewWindowTest, ButtonsThatNeedASubjectSaySoAndLeaveEverythingAsItWas)
{
    // With the picker still empty, each of these buttons refuses in the same way.
    for (const char* button : {"Command1", "Command4", "Command5"}) {
        SCOPED_TRACE(button);
        dialogs.messages.clear();
        click(window, button);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("科目を選択してください")});
    }
    EXPECT_EQ(state.reviewOrder, ReviewOrder::ByNumber);
    EXPECT_EQ(openWindow(QStringLiteral("外部出力")), nullptr);
}

TEST_P(ReviewWindowTest, AClickOnAStudentRowOpensHisRecordCardAndNotOnTheHeadings)
{
    choose(picker, 0);
    // Rows 1 and 0 are heading rows, so neither click opens anything.
    clickCell(1, 1);
    clickCell(0, 5);
    EXPECT_TRUE(opened.isEmpty());
    // Any column of a student row selects that student; row 3 is 1002.
    clickCell(3, 6);
    EXPECT_EQ(opened, QStringList{QStringLiteral("1002")});
    EXPECT_EQ(state.selectedStudentNo, QStringLiteral("1002"));
    EXPECT_EQ(state.selectedStudentName, QStringLiteral("佐藤 花子"));
}

TEST_P(ReviewWindowTest, TheRealRecordCardOpensForTheClickedStudent)
{
    // The real opener shows the card as its own window while the review stays open.
    window->setRecordCardOpener(recordcard::showRecordCard);
    choose(picker, 0);
    clickCell(3, 2);
    EXPECT_NE(openWindow(kReview), nullptr);
    QWidget* card = openWindow(QStringLiteral("分析2_msg"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(control<QLabel>(card, QStringLiteral("fc_Gno"))->text(), QStringLiteral("1002"));
    EXPECT_EQ(control<QLabel>(card, QStringLiteral("fc_Gname"))->text(), QStringLiteral("佐藤 花子"));
}

TEST_P(ReviewWindowTest, PatternExportTakesTheSubjectAndTheEndButtonStartsTheLauncher)
{
    choose(picker, 0);
    click(window, QStringLiteral("Command5"));
    EXPECT_EQ(state.selectedSubjectCode, QStringLiteral("K1"));
    QWidget* exportWindow = openWindow(QStringLiteral("外部出力"));
    ASSERT_NE(exportWindow, nullptr);
    // Pressed again with another subject: the same window, the new subject.
    choose(picker, 2);
    click(window, QStringLiteral("Command5"));
    EXPECT_EQ(state.selectedSubjectCode, QStringLiteral("K3"));
    EXPECT_EQ(openWindow(QStringLiteral("外部出力")), exportWindow);

    // Command2 starts the menu through the starter and closes the review, leaving the export
    // window open.
    click(window, QStringLiteral("Command2"));
    EXPECT_EQ(starter.started, QStringList{QStringLiteral("menu")});
    EXPECT_EQ(openWindow(kReview), nullptr);
    EXPECT_NE(openWindow(QStringLiteral("外部出力")), nullptr);
}

VELMORA_ON_BOTH_ENGINES(SubjectReviewTest);
VELMORA_ON_BOTH_ENGINES(ReviewWindowTest);
