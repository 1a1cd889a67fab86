/*
 * Drives the pupilroll student list and per-student subject view over rows seeded by
 * PupilrollTest, checking grid text, cell colours, messages and remembered CSV folders. Each test
 * opens the list through showStudentTable with a state that holds this test's database context.
 * File dialog answers are queued in dialogs.fileNames before a button is clicked, and
 * dialogs.messages records each message shown. starter.started records the names a window starts,
 * such as "menu" after the list's Command2.
 */
#include "PupilrollFixture.h"
#include "RecordingStarter.h"
#include "WindowTesting.h"
#include "windows/StudentTableWindow.h"
#include "common/FolderMemory.h"
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace pupilroll;

using windowtesting::control;

class PupilrollWindowTest : public PupilrollTest {
protected:
    void SetUp() override
    {
        PupilrollTest::SetUp();
        // A skipped or failed base setup has no usable ctx, so the state is left without a
        // context.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The windows read their databases through this state, so it must hold ctx before
        // showStudentTable is called.
        state.context = ctx;
    }
    void TearDown() override
    {
        // Windows are closed while the context they were given is still set; only then is it
        // cleared and the databases torn down.
        windowtesting::closeAllWindows();
        state.context = common::AppContext();
        PupilrollTest::TearDown();
    }
    // Ten day-summary rows, two of them teachers.
    void addClass()
    {
        setWindowStart(QStringLiteral("24/04/15"));
        for (int i = 1; i <= 10; ++i) {
            // The number is zero-padded to two digits, so i=3 gives "1003" and i=10 gives "1010".
            const QString gno = QStringLiteral("10%1").arg(i, 2, 10, QLatin1Char('0'));
            // Grade "99" marks 1003 and 1004, the two rows the list leaves out.
            addStudent(gno, QStringLiteral("生徒%1").arg(i), i == 3 || i == 4 ? QStringLiteral("99") : QStringLiteral("1"));
            // Days 1..3 hold 2, 1 and 0, which the list shows as ○, △ and ／.
            addDaySummary(gno, {{1, 2}, {2, 1}, {3, 0}});
        }
    }
    static QTableWidget* grid(QWidget* window) { return window->findChild<QTableWidget*>("MSFlexGrid1"); }
    static QString cell(QWidget* window, int row, int column) { return windowtesting::gridCell(grid(window), row, column); }
    static QColor background(QWidget* window, int row, int column)
    {
        return grid(window)->item(row, column)->background().color();
    }
    void click(QWidget* window, const QString& button)
    {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }
    void clickRow(QWidget* window, int row)
    {
        QTableWidget* table = grid(window);
        // Clicks the drawn centre of the row's column-1 cell, so the click lands where a user
        // would press.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 1)).center());
    }

    PupilrollState state;
    RecordingStarter starter;
};

TEST_P(PupilrollWindowTest, ListShowsStudentsWithoutGapsAndTheirMarks)
{
    addClass();
    StudentTableWindow* list = showStudentTable(state);
    EXPECT_EQ(list->windowTitle(), "出席確認");
    EXPECT_EQ(control<QLabel>(list, "Label2")->text(), "明細をクリックすれば、学生の科目別状況が確認できます ");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Ten seeded rows minus teachers 1003 and 1004 leaves eight students; with the two header rows
    // that makes ten grid rows.
    EXPECT_EQ(grid(list)->rowCount(), 10) << "eight students below two header rows";
    EXPECT_EQ(cell(list, 1, 1), "学籍番号");
    EXPECT_EQ(cell(list, 1, 2), "　氏　名");
    EXPECT_EQ(cell(list, 1, 3), "15");
    EXPECT_EQ(cell(list, 0, 3), "");
    // Column 3 is day index 1 (4/15), and April 15..30 spans sixteen days, so May 1st is day 17,
    // in column 19.
    EXPECT_EQ(cell(list, 0, 19), "5") << "the month stands above May 1st";
    EXPECT_EQ(cell(list, 2, 1), "1001");
    EXPECT_EQ(cell(list, 4, 1), "1005") << "the teachers 1003 and 1004 leave no gap";
    // Banding continues white, silver, white across the removed rows.
    EXPECT_EQ(background(list, 2, 1), QColor(255, 255, 255));
    // Row 3 is student 1002, the second listed, so it takes the silver band.
    EXPECT_EQ(background(list, 3, 2), QColor(192, 192, 192));
    EXPECT_EQ(background(list, 4, 1), QColor(255, 255, 255));
    // Columns 3, 4 and 5 hold days 1..3 with cells 2, 1 and 0; marks showing ○ keep the band
    // colour, while △ turns yellow and ／ red.
    EXPECT_EQ(cell(list, 3, 3), "○");
    EXPECT_EQ(background(list, 3, 3), QColor(192, 192, 192));
    EXPECT_EQ(cell(list, 3, 4), "△");
    EXPECT_EQ(background(list, 3, 4), QColor(255, 255, 0));
    EXPECT_EQ(cell(list, 3, 5), "／");
    EXPECT_EQ(background(list, 3, 5), QColor(255, 0, 0));
    // Day 4 has no cell: empty text on the band colour.
    EXPECT_EQ(cell(list, 3, 6), "");
    EXPECT_EQ(background(list, 3, 6), QColor(192, 192, 192));

    click(list, "Command2");
    EXPECT_EQ(starter.started, QStringList{"menu"});
    // Command2 starts the menu and closes the list.
    EXPECT_FALSE(windowtesting::openTopLevelWindow("出席確認"));
}

TEST_P(PupilrollWindowTest, MissingWindowOrRowsAreTold)
{
    // No window-start row yet: the message is shown and the grid is left with no rows at all.
    StudentTableWindow* list = showStudentTable(state);
    EXPECT_EQ(dialogs.messages, QStringList{"出欠状況科目ファイルが作成されていません"});
    EXPECT_EQ(grid(list)->rowCount(), 0);
    list->close();

    setWindowStart(QStringLiteral("24/04/15"));
    list = showStudentTable(state);
    // A window start with no day-summary rows still draws the two header rows.
    EXPECT_EQ(dialogs.messages.last(), "出欠更新がされていません");
    EXPECT_EQ(grid(list)->rowCount(), 2) << "the header alone";
    // The export is answered with a path but has no rows, so it reports no data and creates no
    // file.
    dialogs.fileNames.push_back(path("x.csv"));
    click(list, "Command3");
    EXPECT_EQ(dialogs.messages.last(), "出欠状況データがありません");
    EXPECT_FALSE(QFile::exists(path("x.csv")));
    EXPECT_EQ(common::savedValue(ctx.master, common::StudentTableCsv), path("x.csv")) << "the folder is remembered";
}

TEST_P(PupilrollWindowTest, CsvIsSavedWhereChosenAndACancelWritesNothing)
{
    addClass();
    // The remembered path's folder, "old/", becomes the dialog's starting path.
    common::SaveFolder(ctx.master, common::StudentTableCsv, path("old/a.csv"));
    StudentTableWindow* list = showStudentTable(state);
    // An empty dialog answer is a cancel: no message, no file, and the remembered path stays as it
    // was.
    dialogs.fileNames.push_back(QString());
    click(list, "Command3");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "a cancel says nothing";
    EXPECT_EQ(dialogs.initialPaths.last(), path("old/"));
    EXPECT_EQ(common::savedValue(ctx.master, common::StudentTableCsv), path("old/a.csv"));

    dialogs.fileNames.push_back(path("一覧.csv"));
    click(list, "Command3");
    EXPECT_EQ(dialogs.messages, QStringList{"ＣＳＶ出力しました"});
    EXPECT_TRUE(QFile::exists(path("一覧.csv")));
}

TEST_P(PupilrollWindowTest, RowClickOpensTheSubjectViewAndTheListComesBackHoweverItCloses)
{
    addClass();
    // Only K1 gets a subject name and a registration; K2 has neither, which the view shows as a
    // placeholder name and a red row.
    addSubject(QStringLiteral("K1"), QStringLiteral("国語"));
    addRegistration(QStringLiteral("1002"), QStringLiteral("K1"));
    addRow(QStringLiteral("1002"), QStringLiteral("K1"), {{1, 2}});
    addRow(QStringLiteral("1002"), QStringLiteral("K2"), {{1, 0}, {2, 4}});
    StudentTableWindow* list = showStudentTable(state);

    // Both ways of closing the view are checked in turn, and each must re-enable the list so the
    // second pass can click it again.
    for (const bool byEndButton : {true, false}) {
        // Row 3 is student 1002, whose subject rows were added above.
        clickRow(list, 3);
        QWidget* view = windowtesting::openTopLevelWindow("出席確認個人");
        ASSERT_TRUE(view);
        // The list stays disabled while the view is open.
        EXPECT_FALSE(list->isEnabled());
        EXPECT_EQ(view->windowTitle(), "Form1");
        EXPECT_EQ(control<QLabel>(view, "fgno")->text(), "1002");
        EXPECT_EQ(control<QLabel>(view, "fgname")->text(), "生徒2");
        EXPECT_EQ(cell(view, 1, 1), "科目");
        EXPECT_EQ(cell(view, 1, 2), "　科目名");
        // The view uses the judgement marks: K1's day-1 cell of 2 shows 遅 in yellow.
        EXPECT_EQ(cell(view, 2, 1), "K1");
        EXPECT_EQ(cell(view, 2, 3), "遅");
        EXPECT_EQ(background(view, 2, 3), QColor(255, 255, 0));
        EXPECT_EQ(background(view, 2, 1), QColor(255, 255, 255));
        // K2 has no registration: red over the whole row, marks kept.
        EXPECT_EQ(cell(view, 3, 2), "＊＊　＊＊");
        // K2's day-2 cell of 4 shows 両; column 4 is day 2.
        EXPECT_EQ(cell(view, 3, 4), "両");
        // Columns 1 through 33 are the code, the name and the 31 day cells.
        for (int column = 1; column <= 33; ++column)
            EXPECT_EQ(background(view, 3, column), QColor(255, 0, 0)) << column;

        QPointer<QWidget> closing(view);
        if (byEndButton)
            click(view, "Command2");
        else
            view->close(); // the window frame
        // Delivers pending deleteLater events so a view deleted on close is actually destroyed and
        // the QPointer becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(closing);
        EXPECT_TRUE(list->isEnabled());
    }
    // Unlike the list's Command2, ending the view starts nothing.
    EXPECT_TRUE(starter.started.isEmpty()) << "the view's end does not start the launcher";
}

TEST_P(PupilrollWindowTest, SubjectViewSaysWhenTheStudentHasNoSubjectRow)
{
    addClass();
    StudentTableWindow* list = showStudentTable(state);
    // Row 2 is student 1001, who has only a day-summary row and no subject rows.
    clickRow(list, 2);
    QWidget* view = windowtesting::openTopLevelWindow("出席確認個人");
    ASSERT_TRUE(view);
    EXPECT_EQ(dialogs.messages, QStringList{"出欠更新がされていません"});
    // With no subject rows the view shows only its two header rows.
    EXPECT_EQ(grid(view)->rowCount(), 2);
    dialogs.fileNames.push_back(path("s.csv"));
    click(view, "Command3");
    EXPECT_EQ(dialogs.messages.last(), "出欠状況データがありません");
    // Even with nothing to write, the chosen path is remembered under StudentSubjectCsv, separate
    // from the list's StudentTableCsv.
    EXPECT_EQ(common::savedValue(ctx.master, common::StudentSubjectCsv), path("s.csv"));
}

VELMORA_ON_BOTH_ENGINES(PupilrollWindowTest);
