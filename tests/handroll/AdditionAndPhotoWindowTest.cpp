/*
 * Window tests for the handroll add-attendance dialog and photo window, both opened from the main
 * window that HandrollWindowTest drives. Command3 opens the add dialog only when the date and
 * subject are valid. The dialog takes its lesson from the main window's fields when OK is pressed.
 * It looks a student number up on Return, Tab or OK, and on success adds a work row and closes.
 * The photo window opens on a click in a row's name column and shows the student's JPEG from the
 * data folder's photo subfolder, else a fallback picture. It closes when the main window is active
 * again.
 */
#include "WindowFixture.h"
#include "common/DatabaseLocations.h"
#include "platform/ProgramStarter.h"
#include <QDir>
#include <QImage>

using namespace handroll;

class AdditionDialogTest : public HandrollWindowTest {
protected:
    // Found by title among the top-level windows; null while the dialog is closed.
    QWidget* dialog() { return windowtesting::openTopLevelWindow(QStringLiteral("出席訂正")); }
    QString nameLabel() { return control<QLabel>("fGname", dialog())->text(); }
};

TEST_P(AdditionDialogTest, TheAddButtonNeedsADateAndASubject)
{
    open();
    struct Case {
        QString subjectText, date, message, focus;
    };
    // An entry with nothing before the hyphen counts as no subject, and text that is not a date
    // counts as no date. Each refusal names its field and moves focus there without opening the
    // dialog.
    const Case cases[] = {
        {"KA-国語", "", "日付を入力してください", "fymd"},
        {"KA-国語", "明日", "日付を入力してください", "fymd"},
        {"", "2026/06/15", "科目を入力してください", "fkamoku"},
        {"-国語", "2026/06/15", "科目を入力してください", "fkamoku"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        subject()->setEditText(c.subjectText);
        box("fymd")->setText(c.date);
        dialogs.messages.clear();
        click("Command3");
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(focused(), c.focus);
        EXPECT_EQ(dialog(), nullptr);
    }
}

TEST_P(AdditionDialogTest, AStudentIsLookedUpAddedAndListedOnReturn)
{
    open();
    seedThroughWindow();
    click("Command3");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), "Velmora");
    EXPECT_EQ(control<QLabel>("Label1", dialog())->text(), "出席データ追加");
    EXPECT_EQ(control<QPushButton>("OKButton", dialog())->text(), "OK");
    EXPECT_EQ(control<QPushButton>("CancelButton", dialog())->text(), "ｷｬﾝｾﾙ");
    // Opening the dialog copies the main window's lesson into state, and the date keeps the
    // four-digit year typed in the main window.
    EXPECT_EQ(state.manualLessonDate, "2026/06/15");
    EXPECT_EQ(state.manualLessonSubject, "KA");
    EXPECT_EQ(state.manualLessonPeriod, 2);

    struct Step {
        QString number;
        Qt::Key key;
        QString message;
        QString name;
    };
    // Return and Tab both start the lookup. A found student's name fills the label, while an
    // unknown number, or 9000, which the fixture adds with a grade of its own, leaves it empty.
    const Step steps[] = {
        {"2001", Qt::Key_Return, "", "江藤 四郎"},
        {"7777", Qt::Key_Tab, "学生マスターに未登録です。", ""},
        {"2001", Qt::Key_Tab, "", "江藤 四郎"},
        {"9000", Qt::Key_Return, "先生は登録できません", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.number.toStdString());
        dialogs.messages.clear();
        type("fgno", step.number, dialog(), step.key);
        EXPECT_EQ(dialogs.messages, step.message.isEmpty() ? QStringList{} : QStringList{step.message});
        EXPECT_EQ(nameLabel(), step.name);
        if (step.message == "学生マスターに未登録です。") {
            EXPECT_EQ(focused(dialog()), "fgno");
        }
    }

    // A name label emptied by the teacher's number asks for the number.
    dialogs.messages.clear();
    // Since 9000 left the label empty, OK asks for the number instead of adding anything.
    click("OKButton", dialog());
    EXPECT_EQ(dialogs.messages, QStringList{"学籍番号を入力してください"});

    // A registered student of the lesson is there already.
    type("fgno", "1001", dialog());
    dialogs.messages.clear();
    click("OKButton", dialog());
    // 1001 is a registered student already among the lesson's work rows, so OK refuses and the
    // dialog stays open.
    EXPECT_EQ(dialogs.messages, QStringList{"出席データは存在します"});
    ASSERT_NE(dialog(), nullptr);

    // A number edited after its lookup is looked up again at OK.
    type("fgno", "2001", dialog());
    // setText sends no key, so no lookup runs until OK. OK then refuses 9000 and clears the label,
    // and the work rows stay the three seeded ones.
    box("fgno", dialog())->setText("9000");
    dialogs.messages.clear();
    click("OKButton", dialog());
    EXPECT_EQ(dialogs.messages, QStringList{"先生は登録できません"});
    EXPECT_EQ(nameLabel(), "");
    EXPECT_EQ(workRows().size(), 3);

    type("fgno", "2001", dialog());
    dialogs.messages.clear();
    click("OKButton", dialog());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialog(), nullptr);
    // The stored row carries the two-digit-year date 26/06/15, period 2, code 0 and a null text.
    EXPECT_EQ(workRows().last(), "2001|26/06/15|2|KA|0|<null>");
    activate();
    EXPECT_EQ(listed().last(), "2001|江藤 四郎|ｶﾅ2001|||0|");
    // The count field goes from three to four once the main window is activated again.
    EXPECT_EQ(box("fninsu")->text(), "4");
}

TEST_P(AdditionDialogTest, TheDialogTakesTheLessonAtOkAndStartsEmptyAfterCancel)
{
    open();
    subject()->setEditText("KA-国語");
    click("Command3"); // the period field is empty: the row's period is 0
    ASSERT_NE(dialog(), nullptr) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(state.manualLessonPeriod, 0);
    type("fgno", "2001", dialog());

    box("fjigen")->setText("3");
    click("Command3"); // brought forward, contents unchanged, new lesson at OK
    EXPECT_EQ(box("fgno", dialog())->text(), "2001");
    click("OKButton", dialog());
    // The only row has period 3, the value in the period field at OK, not the 0 the dialog opened
    // with.
    EXPECT_EQ(workRows(), QStringList{"2001|26/06/15|3|KA|0|<null>"});

    click("Command3");
    type("fgno", "1001", dialog());
    click("CancelButton", dialog());
    EXPECT_EQ(dialog(), nullptr);
    click("Command3");
    // Cancel discards the typed number, so the reopened dialog starts empty and the cancelled
    // entry added no row.
    EXPECT_EQ(box("fgno", dialog())->text(), "");
    EXPECT_EQ(nameLabel(), "");
    EXPECT_EQ(workRows().size(), 1);
}

class PhotoWindowTest : public HandrollWindowTest {
protected:
    void SetUp() override
    {
        HandrollWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The photo folder is made under the data folder for each test. It holds a red photo for
        // 1001 and a grey fallback picture.
        photos = common::dataFolder() + QStringLiteral("/写真");
        QDir().mkpath(photos);
        writePhoto(QStringLiteral("1001.jpg"), Qt::red);
        writePhoto(QStringLiteral("NOIMG.jpg"), Qt::gray);
    }
    void writePhoto(const QString& name, Qt::GlobalColor colour)
    {
        QImage image(40, 50, QImage::Format_RGB32);
        image.fill(colour);
        // A 40×50 JPEG of one colour; the tests compare only which file is shown and whether a
        // picture is set, never its pixels.
        ASSERT_TRUE(image.save(photos + QLatin1Char('/') + name, "JPG"));
    }
    PhotoWindow* photo() { return qobject_cast<PhotoWindow*>(windowtesting::openTopLevelWindow(QStringLiteral("写真"))); }
    // Only the shown file's name is compared; "<closed>" stands for no open photo window.
    QString shown() { return photo() ? QFileInfo(photo()->shownFile()).fileName() : QStringLiteral("<closed>"); }

    QString photos;
};

TEST_P(PhotoWindowTest, ANameClickShowsThePhotoOrNoImage)
{
    addWorkRow("1001", lesson());
    addWorkRow("1002", lesson());
    addWorkRow("5555", lesson());
    // A number that would lead out of the photo folder is never part of a path.
    addWorkRow("../写真/1001", lesson());
    open();
    // Four rows are listed. As the cases below expect, the number starting with "../" is at row 0
    // and the other three follow at rows 1 to 3.
    ASSERT_EQ(listed().size(), 4);

    struct Case {
        int row;
        QString number, name, file;
    };
    const Case cases[] = {
        {1, "1001", "青木 一郎", "1001.jpg"},
        {2, "1002", "井上 花子", "NOIMG.jpg"},
        {3, "5555", "＊＊　＊＊", "NOIMG.jpg"},
        {0, "../写真/1001", "＊＊　＊＊", "NOIMG.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        // Column 2 holds the name. 1002 is a known student without a photo, and 5555 is not in the
        // student master. Both fall back to NOIMG.jpg, and the unknown one shows a placeholder
        // name.
        clickCell(c.row, 2);
        ASSERT_NE(photo(), nullptr);
        EXPECT_EQ(control<QLabel>("fgno", photo())->text(), c.number);
        EXPECT_EQ(control<QLabel>("fGname", photo())->text(), c.name);
        EXPECT_EQ(shown(), c.file);
        EXPECT_FALSE(control<QLabel>("Image1", photo())->pixmap().isNull());
        EXPECT_NE(background(c.row, 3), QColor(255, 255, 0)) << "a name click paints no highlight";
    }
    // The main window, active again, closes the photo window.
    activate();
    EXPECT_EQ(photo(), nullptr);

    // Neither picture: the picture stays empty, no message.
    QFile::remove(photos + "/NOIMG.jpg");
    // With the fallback removed, clicking 1002 still opens the window but shows no file and an
    // empty picture.
    clickCell(2, 2);
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(control<QLabel>("Image1", photo())->pixmap().isNull());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

VELMORA_ON_BOTH_ENGINES(AdditionDialogTest);
VELMORA_ON_BOTH_ENGINES(PhotoWindowTest);
