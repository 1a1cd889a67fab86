/*
 * Tests that drive the record card window through showRecordCard and then check what it shows and
 * stores. The window is found by its object name "分析2_msg", and its controls are found by their
 * object names. Text is typed directly, Return is pressed in line edits, and buttons and history
 * rows are clicked with QTest. Each test then checks labels, ticks, grid cells and colours, the
 * dialog messages collected in dialogs.messages, and the rows read back through storedEntry. SetUp
 * adds two students, A01 and B02; the others are added per test.
 */
#include "CardFixture.h"
#include "RecordingStarter.h"
#include "common/DatabaseLocations.h"
#include "common/StudentPhoto.h"
#include "platform/ProgramStarter.h"
#include "recordcard/windows/RecordCard.h"
#include <QDir>
#include <QHeaderView>
#include <QImage>

class RecordCardWindowTest : public CardTest, protected windowtesting::OneWindowControls<> {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // If the base set-up skipped or failed, the databases may be missing, so no students are
        // inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        addStudent("A01", QStringLiteral("青木 一郎"));
        addStudent("B02", QStringLiteral("石田 二郎"));
    }

    QWidget* show(const QString& number)
    {
        recordcard::showRecordCard(ctx, number, nullptr);
        // The window is looked up again after the call, so showing an open student's card returns
        // that same window.
        return card();
    }
    // Yields null when no such window is open, which closeCard relies on.
    QWidget* card() { return windowtesting::openTopLevelWindow(QStringLiteral("分析2_msg")); }
    QWidget* windowUnderTest() override { return card(); }
    QString text(const QString& name)
    {
        // Labels are tried first, then line edits, then plain-text edits; a name that matches none
        // records a test failure and yields an empty string rather than crashing.
        if (auto* label = card()->findChild<QLabel*>(name))
            return label->text();
        if (auto* edit = card()->findChild<QLineEdit*>(name))
            return edit->text();
        if (auto* note = card()->findChild<QPlainTextEdit*>(name))
            return note->toPlainText();
        ADD_FAILURE() << "no text control " << name.toStdString();
        return {};
    }
    void setText(const QString& name, const QString& value)
    {
        // The note box fc_msg is a QPlainTextEdit, so it is tried first; any other name must be a
        // QLineEdit.
        if (auto* note = card()->findChild<QPlainTextEdit*>(name))
            note->setPlainText(value);
        else
            control<QLineEdit>(name)->setText(value);
    }
    void enter(const QString& box, const QString& value)
    {
        QLineEdit* edit = control<QLineEdit>(box);
        edit->setText(value);
        // Return triggers the box's own check, which can show a message; plain setText leaves that
        // check to whatever the card does next, such as a history click, 新規 or closing.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void click(const QString& name) { QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton); }
    QCheckBox* answerBox(int question, int member)
    {
        // Check boxes are named Option1_c<question>_<member>, with questions 1 to 5 and members 0
        // to 4.
        return control<QCheckBox>(QStringLiteral("Option1_c%1_%2").arg(question).arg(member));
    }
    // The ticked members of every question, "q1:…" lines.
    QStringList ticks()
    {
        QStringList out;
        // Each question gives a string of ticked member numbers. For example, stored answers {5,
        // 0, 3, 0, 1} read back as {"0", "", "2", "", "4"}: member = 5 − answer, and 0 means no
        // tick.
        for (int q = 1; q <= 5; ++q) {
            QString members;
            for (int m = 0; m < 5; ++m)
                if (answerBox(q, m)->isChecked())
                    members += QString::number(m);
            out << members;
        }
        return out;
    }
    QTableWidget* grid(const QString& name) { return control<QTableWidget>(name); }
    void clickHistoryRow(int row)
    {
        QTableWidget* history = grid("MSFlexGrid_c");
        // The click lands on the centre of the row's date cell (column 1), in viewport
        // coordinates, so the row must already hold an item there.
        const QRect rect = history->visualItemRect(history->item(row, 1));
        QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QStringList headings(QTableWidget* table)
    {
        QStringList out;
        for (int c = 0; c < table->columnCount(); ++c)
            out << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
        return out;
    }
    void closeCard()
    {
        click("bt_end");
        // Flushing deferred deletes destroys a window closed with deleteLater before card() is
        // checked again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(card(), nullptr);
    }
};

TEST_P(RecordCardWindowTest, OpensEmptyOnTodayForAStudentWithoutEntries)
{
    // The starter records programs the card would launch; the test later checks it stayed unused.
    RecordingStarter starter;
    show("A01");
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->windowTitle(), QStringLiteral("カルテ"));
    EXPECT_EQ(text("fc_Gno"), "A01");
    EXPECT_EQ(text("fc_Gname"), QStringLiteral("青木 一郎"));
    // The card opens on the test clock's day, shown in the short two-digit-year form and
    // read-only.
    EXPECT_EQ(text("fc_ymd"), "26/06/15");
    EXPECT_TRUE(control<QLineEdit>("fc_ymd")->isReadOnly());
    for (const char* box : {"fc_taitol", "fc_msg", "fc_akbn", "Label_c1_0", "Label_c1_4"})
        EXPECT_EQ(text(QString::fromUtf8(box)), "") << box;
    EXPECT_EQ(ticks(), QStringList(5, QString()));
    EXPECT_EQ(control<QPushButton>("Command1")->text(), QStringLiteral("新規"));
    EXPECT_EQ(control<QPushButton>("bt_end")->text(), QStringLiteral("終了 "));
    EXPECT_EQ(grid("MSFlexGrid_c")->rowCount(), 0);
    EXPECT_EQ(headings(grid("MSFlexGrid_c")),
              (QStringList{"", QStringLiteral("日付"), QStringLiteral("内容"), QStringLiteral("区分"),
                           QStringLiteral("質1"), QStringLiteral("質2"), QStringLiteral("質3"),
                           QStringLiteral("質4"), QStringLiteral("質5")}));
    EXPECT_EQ(headings(grid("MSFlexGrid1")),
              (QStringList{"", QStringLiteral("科目名"), QStringLiteral("出席"), QStringLiteral("欠席"),
                           QStringLiteral("残授"), QStringLiteral("よゆう")}));
    EXPECT_EQ(grid("MSFlexGrid1")->rowCount(), 0);

    // Closing with nothing typed stores nothing and never starts the launcher.
    closeCard();
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 分析データ_MSG"), 0);
    EXPECT_TRUE(starter.started.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A number missing from the student master still opens a card, with a placeholder in place of
    // the name.
    show("X99");
    EXPECT_EQ(text("fc_Gname"), QStringLiteral("＊＊　＊＊"));
}

TEST_P(RecordCardWindowTest, ClosingByTheButtonOrTheFrameSavesTheShownEntry)
{
    show("A01");
    setText("fc_taitol", QStringLiteral("面談"));
    setText("fc_msg", QStringLiteral("遅刻が続く\n本人と話した"));
    enter("fc_akbn", "1");
    EXPECT_EQ(text("Label_c1_0"), QStringLiteral("出席状況"));
    // With set 1 entered, two ticks on question 2 (members 0 and 2, values 5 and 3) store the
    // lower value, 3. The tick on question 4, member 3, stores 2.
    click("Option1_c2_0"); // 非常良い
    click("Option1_c2_2"); // 普通: the lower value is stored
    click("Option1_c4_3");
    closeCard();
    EXPECT_EQ(storedEntry("A01", "26/06/15"), QStringLiteral("面談|遅刻が続く\n本人と話した|1|0|3|0|2|0"));

    show("A01");
    // The note box is empty even though today's entry exists, so the close below rewrites the note
    // as empty. The set box is also empty, so set 1 and its answers stay as stored.
    EXPECT_EQ(text("fc_msg"), QString()); // the first opening of a run loads no entry
    EXPECT_EQ(grid("MSFlexGrid_c")->item(0, 2)->text(), QStringLiteral("面談"));
    EXPECT_EQ(grid("MSFlexGrid_c")->item(0, 5)->text(), "3");
    setText("fc_taitol", QStringLiteral("電話連絡"));
    card()->close(); // the frame
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(storedEntry("A01", "26/06/15"), QStringLiteral("電話連絡||1|0|3|0|2|0"));
}

TEST_P(RecordCardWindowTest, HistoryClickAndNewEntry)
{
    addNote("A01", "24/05/01", QStringLiteral("五月の面談"), QStringLiteral("五月"), 1, {5, 0, 3, 0, 1});
    addNote("A01", "24/06/01", "", QStringLiteral("六月のメモ"));
    show("A01");
    QTableWidget* history = grid("MSFlexGrid_c");
    ASSERT_EQ(history->rowCount(), 2);
    EXPECT_EQ(history->item(0, 1)->text(), "24/05/01");
    EXPECT_EQ(history->item(1, 2)->text(), QStringLiteral("六月のメモ"));
    EXPECT_EQ(history->item(1, 3)->text(), ""); // no question set
    // History rows alternate white and grey by row index.
    EXPECT_EQ(history->item(0, 1)->background().color(), QColor(255, 255, 255));
    EXPECT_EQ(history->item(1, 1)->background().color(), QColor(192, 192, 192));

    clickHistoryRow(0);
    EXPECT_EQ(text("fc_ymd"), "24/05/01");
    EXPECT_EQ(text("fc_taitol"), QStringLiteral("五月の面談"));
    EXPECT_EQ(text("fc_akbn"), "1");
    EXPECT_EQ(text("Label_c1_1"), QStringLiteral("授業態度"));
    EXPECT_EQ(ticks(), (QStringList{"0", "", "2", "", "4"}));

    // A typed note is stored under its day before the next history click shows another.
    setText("fc_msg", QStringLiteral("書きかけ"));
    // Moving to another row first stores the typed note under the day being shown (24/05/01),
    // keeping its set and answers.
    clickHistoryRow(1);
    EXPECT_EQ(storedEntry("A01", "24/05/01"), QStringLiteral("五月の面談|書きかけ|1|5|0|3|0|1"));
    EXPECT_EQ(text("fc_msg"), QStringLiteral("六月のメモ"));
    EXPECT_EQ(text("fc_akbn"), "");
    EXPECT_EQ(text("Label_c1_1"), "");

    // 新規 on a day without an entry keeps the texts, clears the answers and saves them as today's entry.
    clickHistoryRow(0);
    // Row 0 now shows the note stored by the previous click, not the original "五月".
    EXPECT_EQ(text("fc_msg"), QStringLiteral("書きかけ"));
    click("Command1");
    // After 新規 the date box shows today in the four-digit form, yet the entry is stored under the
    // short form 26/06/15. The texts and set 1 carry over, and the cleared ticks store zeros.
    EXPECT_EQ(text("fc_ymd"), "2026/06/15");
    EXPECT_EQ(text("fc_taitol"), QStringLiteral("五月の面談"));
    EXPECT_EQ(ticks(), QStringList(5, QString()));
    closeCard();
    EXPECT_EQ(storedEntry("A01", "26/06/15"), QStringLiteral("五月の面談|書きかけ|1|0|0|0|0|0"));
    EXPECT_EQ(storedEntry("A01", "24/05/01"), QStringLiteral("五月の面談|書きかけ|1|5|0|3|0|1"));

    // 新規 on a day with an entry stores what was typed into the entry shown, then shows today's.
    show("A01");
    clickHistoryRow(0);
    setText("fc_taitol", QStringLiteral("別の題"));
    click("Command1");
    // 新規 first saves the edited title into the shown day. It then loads today's stored entry,
    // whose title came from the earlier 新規.
    EXPECT_EQ(storedEntry("A01", "24/05/01"), QStringLiteral("別の題|書きかけ|1|5|0|3|0|1"));
    EXPECT_EQ(text("fc_ymd"), "26/06/15");
    EXPECT_EQ(text("fc_taitol"), QStringLiteral("五月の面談"));
    // The history shows every entry stored, today's too.
    ASSERT_EQ(grid("MSFlexGrid_c")->rowCount(), 3);
    EXPECT_EQ(grid("MSFlexGrid_c")->item(0, 2)->text(), QStringLiteral("別の題"));
    EXPECT_EQ(grid("MSFlexGrid_c")->item(2, 1)->text(), "26/06/15");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(RecordCardWindowTest, TheChosenDaySurvivesClosingForTheNextStudent)
{
    addNote("A01", "24/05/01", QStringLiteral("A の面談"), "a");
    addNote("B02", "24/05/01", QStringLiteral("B の面談"), "b");
    show("A01");
    clickHistoryRow(0);
    closeCard();
    show("B02");
    // The day chosen in the history outlives the closed card and is used for the next student
    // opened.
    EXPECT_EQ(text("fc_ymd"), "24/05/01");
    EXPECT_EQ(text("fc_taitol"), QStringLiteral("B の面談"));
}

TEST_P(RecordCardWindowTest, AnotherStudentWhileOpenKeepsEachNoteUnderItsOwnStudent)
{
    addNote("B02", "24/05/01", QStringLiteral("B の古い面談"), "b");
    addNote("B02", "26/06/15", QStringLiteral("B の今日"), QStringLiteral("今日の B"));
    addNote("A01", "24/05/01", QStringLiteral("A の古い面談"), "a");
    show("A01");
    clickHistoryRow(0);
    setText("fc_msg", QStringLiteral("A について"));
    enter("fc_akbn", "2");
    click("Option1_c1_1");

    // The same student again: brought to the front, nothing reloaded.
    show("A01");
    EXPECT_EQ(text("fc_msg"), QStringLiteral("A について"));

    // Opening another student first stores the shown note under A01's chosen day. Here, set 2 with
    // the question 1 member 1 tick stores 4. The new card then starts on today.
    QWidget* window = show("B02");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(storedEntry("A01", "24/05/01"), QStringLiteral("A の古い面談|A について|2|4|0|0|0|0"));
    EXPECT_EQ(text("fc_Gno"), "B02");
    EXPECT_EQ(text("fc_Gname"), QStringLiteral("石田 二郎"));
    EXPECT_EQ(text("fc_ymd"), "26/06/15"); // today again, not A's chosen day
    EXPECT_EQ(text("fc_taitol"), QStringLiteral("B の今日"));
    EXPECT_EQ(text("fc_akbn"), "");
    EXPECT_EQ(text("Label_c1_0"), "");
    EXPECT_EQ(ticks(), QStringList(5, QString()));
    EXPECT_EQ(grid("MSFlexGrid_c")->rowCount(), 2);
    EXPECT_EQ(grid("MSFlexGrid_c")->item(0, 2)->text(), QStringLiteral("B の古い面談"));

    setText("fc_msg", QStringLiteral("B について"));
    closeCard();
    EXPECT_EQ(storedEntry("B02", "26/06/15"), QStringLiteral("B の今日|B について|0|0|0|0|0|0"));
    EXPECT_EQ(storedEntry("A01", "24/05/01"), QStringLiteral("A の古い面談|A について|2|4|0|0|0|0"));
    // B's card never writes under A01, so A01 still has no row for today.
    EXPECT_EQ(storedEntry("A01", "26/06/15"), QStringLiteral("<none>"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(RecordCardWindowTest, QuestionSetAndDateBoxes)
{
    show("A01");
    click("Option1_c3_1");
    // A set box that is not a whole number brings one message and leaves the ticks as they were.
    enter("fc_akbn", "x");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("質問区分を正しく入力してください")});
    EXPECT_EQ(ticks()[2], "1"); // nothing changed

    dialogs.messages.clear();
    // A registered set fills the question labels and clears earlier ticks; an unregistered set 9
    // brings a message and blanks the labels.
    enter("fc_akbn", "1");
    EXPECT_EQ(text("Label_c1_4"), QStringLiteral("心身の健康状態"));
    EXPECT_EQ(ticks()[2], "");
    enter("fc_akbn", "9");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("質問区分が未登録です")});
    EXPECT_EQ(text("Label_c1_4"), "");

    dialogs.messages.clear();
    enter("fc_ymd", "26/06/15");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // 26/02/30 is not a real date, so the date box rejects it on Return.
    enter("fc_ymd", "26/02/30");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("日付を正しく入力してください")});

    // A date box that holds no date when the card closes saves nothing.
    dialogs.messages.clear();
    setText("fc_taitol", QStringLiteral("面談"));
    closeCard();
    // The invalid date still sits in the box, so closing shows a message and stores no row even
    // though a title was typed.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("日付が不良の為登録できません")});
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 分析データ_MSG"), 0);
}

TEST_P(RecordCardWindowTest, AQuestionSetBoxThatHoldsNoNumberIsSaidAndNoAnswerIsLostSilently)
{
    addNote("A01", "24/05/01", QStringLiteral("五月の面談"), QStringLiteral("五月"), 1, {5, 0, 3, 0, 1});
    // Each case types 別の題 as the title and a bad set box, then acts. Only "enter" stores nothing;
    // the others store the new title with set 1 and its answers intact. Closing is the only case
    // where the card does not stay open. "1.5" counts as an unregistered set, which clears the
    // ticks.
    const struct {
        const char* name;
        const char* box;
        const char* action; // "enter", "history", "new" or "close"
        const char* message;
        const char* stored; // A01's entry of 24/05/01 afterwards
        bool stays;         // the entry stays on the card
        const char* ticks;  // then its first question's ticked boxes
    } cases[] = {
        {"Enter", "x", "enter", "質問区分を正しく入力してください", "五月の面談|五月|1|5|0|3|0|1", true, "0"},
        {"Enter with a fraction", "1.5", "enter", "質問区分が未登録です", "五月の面談|五月|1|5|0|3|0|1", true, ""},
        {"a history row", "x", "history", "質問区分を正しく入力してください", "別の題|五月|1|5|0|3|0|1", true, "0"},
        {"新規", "ｘ", "new", "質問区分を正しく入力してください", "別の題|五月|1|5|0|3|0|1", true, "0"},
        {"closing", "x", "close", "質問区分を正しく入力してください", "別の題|五月|1|5|0|3|0|1", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the previous case's card can store rows, so the table is reset after the close:
        // other days are deleted and the original title is restored.
        windowtesting::closeAllWindows();
        sql(ctx.attendance, "DELETE FROM 分析データ_MSG WHERE ymd <> '24/05/01'");
        sql(ctx.attendance, "UPDATE 分析データ_MSG SET taitol = ? WHERE Gno = 'A01'", {QStringLiteral("五月の面談")});
        dialogs.messages.clear();
        show("A01");
        clickHistoryRow(0);
        setText("fc_taitol", QStringLiteral("別の題"));
        const std::string action = c.action;
        if (action == "enter") {
            enter("fc_akbn", QString::fromUtf8(c.box));
        } else {
            setText("fc_akbn", QString::fromUtf8(c.box));
            if (action == "history")
                clickHistoryRow(0);
            else if (action == "new")
                click("Command1");
            else
                closeCard();
        }
        // Each action brings exactly one message, so a bad set box is never passed over silently.
        EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(storedEntry("A01", "24/05/01"), QString::fromUtf8(c.stored));
        EXPECT_EQ(storedEntry("A01", "26/06/15"), QStringLiteral("<none>"));
        if (c.stays) {
            EXPECT_EQ(text("fc_ymd"), "24/05/01");
            EXPECT_EQ(text("fc_taitol"), QStringLiteral("別の題"));
            EXPECT_EQ(ticks()[0], QString::fromUtf8(c.ticks));
        }
    }
}

TEST_P(RecordCardWindowTest, SubjectSummaryPaintsSubjectsAtRiskRed)
{
    // planned 30, minimum 20, held 14: attended 9 → margin 5 … attended 5 → margin 1.
    const struct {
        const char* code;
        int attended;
        bool red;
    } cases[] = {{"K1", 7, false}, {"K2", 6, true}, {"K3", 4, true}, {"K4", 3, true}};
    for (const auto& c : cases) {
        addSubject(c.code, QString::fromUtf8(c.code) + QStringLiteral("科目"), 30, 20);
        registerFor("A01", c.code);
        addTally("A01", c.code, 14, c.attended);
    }
    // A subject with no minimum has no margin, so its row is never painted red.
    addSubject("K5", QStringLiteral("体育"), 30, QVariant()); // no minimum: never red, no margin
    registerFor("A01", "K5");
    addTally("A01", "K5", 14, 0);
    addSubject("K6", QStringLiteral("未実施"), 30, 20); // no tally yet: an empty row at the bottom
    registerFor("A01", "K6");
    registerFor("A01", "ZZ"); // not in Subjlist

    show("A01");
    QTableWidget* summary = grid("MSFlexGrid1");
    ASSERT_EQ(summary->rowCount(), 6);
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 1; c <= 5; ++c)
            cells << windowtesting::gridCell(summary, r, c);
        return cells;
    };
    // K1: held 14 and attended 7 gives missed 7 and still-to-hold 30 − 14 = 16. Margin is 7 + 16 −
    // 20 = 3, which stays unpainted. For K2 the margin is 2, which is already red; K4 reaches −1.
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("K1科目"), "7", "7", "16", "3"}));
    EXPECT_EQ(row(3), (QStringList{QStringLiteral("K4科目"), "3", "11", "16", "-1"}));
    // With no minimum, the still-to-hold and margin cells stay blank; only attended and missed are
    // filled.
    EXPECT_EQ(row(4), (QStringList{QStringLiteral("体育"), "0", "14", "", ""}));
    EXPECT_EQ(row(5), QStringList(5, QString()));
    for (int r = 0; r < 4; ++r) {
        // Rows that are not at risk keep the same white/grey alternation as the history grid.
        const QColor expected = cases[r].red ? QColor(255, 0, 0) : (r % 2 == 0 ? QColor(255, 255, 255) : QColor(192, 192, 192));
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(summary->item(r, c)->background().color(), expected) << r << "," << c;
    }
    // The blank margin cell of the no-minimum row, at even row 4, stays white rather than red.
    EXPECT_EQ(summary->item(4, 5)->background().color(), QColor(255, 255, 255));
}

TEST_P(RecordCardWindowTest, PhotoOnlyFromAPlainNumberWithTheMissingPictureInstead)
{
    const QString dataFolder = common::dataFolder();
    QDir(dataFolder).mkpath(QStringLiteral("写真"));
    const auto picture = [](const QString& path, const QColor& colour) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(colour);
        // Quality 100 keeps the colour close to the fill despite JPEG loss; the check below still
        // allows a tolerance of 16 per channel.
        ASSERT_TRUE(image.save(path, "JPEG", 100));
    };
    picture(dataFolder + QStringLiteral("/写真/A01.jpg"), Qt::red);
    picture(dataFolder + QStringLiteral("/写真/NOIMG.jpg"), Qt::blue);
    // This file can only be reached by a number that climbs out of the 写真 folder.
    picture(dataFolder + QStringLiteral("/secret.jpg"), Qt::green); // 写真/../secret.jpg
    const auto shownColour = [&](const QString& number) {
        windowtesting::closeAllWindows();
        show(number);
        const QPixmap pixmap = control<QLabel>("Image1")->pixmap();
        return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(1, 1);
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
               std::abs(a.blue() - b.blue()) < 16;
    };
    EXPECT_TRUE(near(shownColour("A01"), Qt::red));
    EXPECT_TRUE(near(shownColour("B02"), Qt::blue));
    // A number containing a path is never used as a file name, so the missing-picture image is
    // shown instead of secret.jpg.
    EXPECT_TRUE(near(shownColour("../secret"), Qt::blue));
    QFile::remove(dataFolder + QStringLiteral("/写真/NOIMG.jpg"));
    // With NOIMG.jpg also gone, the label holds no pixmap, and no message is shown.
    EXPECT_FALSE(shownColour("B02").isValid());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The set-up's own picture stands in for a student without a photo.
TEST_P(RecordCardWindowTest, AStudentWithoutAPhotoShowsTheInstalledPicture)
{
    // The installed missing-picture image is shown at 120×150 for a student without a photo.
    common::installMissingPhoto(common::dataFolder());
    show("B02");
    const QPixmap pixmap = control<QLabel>("Image1")->pixmap();
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(120, 150));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

VELMORA_ON_BOTH_ENGINES(RecordCardWindowTest);
