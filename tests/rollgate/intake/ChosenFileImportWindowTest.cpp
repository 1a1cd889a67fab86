/*
 * Drives the chosen-file import window. SetUp writes a two-line reader file and stores its path
 * and date in the state, as the intake screen would, and open() shows the window from that state.
 * The tests pick a subject and period, press the window's buttons, and then check the messages,
 * the raw rows and which top-level windows remain. Windows are looked up by title through kImport
 * and kIntake.
 */
#include "WindowFixture.h"
#include "IntakeNames.h"
#include "common/FolderMemory.h"
#include "windows/ChosenFileImportWindow.h"
#include <QFile>

namespace {
// The window's title; openWindow finds the window by it only while it is open.
const QString kImport = QStringLiteral("データ取込");
} // namespace

class ChosenFileImportScreenTest : public IntakeWindowTest {
protected:
    void SetUp() override
    {
        IntakeWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addSubject(QStringLiteral("KA"), QStringLiteral("化学"));
        addSubject(QStringLiteral("EN"), QStringLiteral("英語"));
        // The file and date stand for a file already accepted by the intake check, and fymd shows
        // this date.
        state.intakeFilePath = folder.filePath(QStringLiteral("copy.txt"));
        state.currentLessonDate = QStringLiteral("26/06/16");
        QFile file(state.intakeFilePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(readerFile({QStringLiteral("20260616095500,1001"), QStringLiteral("20260616094500,1002")}));
    }
    rollgate::ChosenFileImportWindow* open()
    {
        window = rollgate::showChosenFileImport(state);
        return window;
    }
    QComboBox* picker() { return control<QComboBox>(window, QStringLiteral("fkamoku")); }

    QPointer<rollgate::ChosenFileImportWindow> window;
};

TEST_P(ChosenFileImportScreenTest, TheWindowShowsTheDateAndTheSubjectsWithNothingPicked)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("データ取込"));
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("Label1"))->text(), QStringLiteral("出席データテキスト取込"));
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("fymd"))->text(), QStringLiteral("26/06/16"));
    EXPECT_EQ(control<QPushButton>(window, QStringLiteral("Command1"))->text(), QStringLiteral("取込開始"));
    EXPECT_EQ(control<QPushButton>(window, QStringLiteral("bt_end"))->text(), QStringLiteral("終了"));
    QStringList items;
    for (int i = 0; i < picker()->count(); ++i)
        items << picker()->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("EN-英語"), QStringLiteral("KA-化学")}));
    EXPECT_TRUE(picker()->currentText().isEmpty());
}

TEST_P(ChosenFileImportScreenTest, RefusedInputIsToldAndTheFocusGoesBackToIt)
{
    open();
    // With no subject picked, the import is refused and focus returns to the picker.
    click(window, QStringLiteral("Command1"));
    EXPECT_EQ(window->focusWidget(), picker());
    // Index 1 is KA-化学, because the picker lists subjects by code.
    picker()->setCurrentIndex(1);
    control<QLineEdit>(window, QStringLiteral("fjigen"))->setText(QStringLiteral("7"));
    click(window, QStringLiteral("Command1"));
    EXPECT_EQ(window->focusWidget(), control<QLineEdit>(window, QStringLiteral("fjigen")));
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("科目を選択してください"),
                                             QStringLiteral("時限は1～6を入力してください")}));
    // A refused import leaves the window open and writes nothing.
    EXPECT_NE(openWindow(kImport), nullptr);
    EXPECT_EQ(rawCount(), 0);
}

TEST_P(ChosenFileImportScreenTest, AnImportRecordsTheFileAndReturnsToTheIntakeScreenWithTheLesson)
{
    open();
    picker()->setCurrentIndex(1);
    control<QLineEdit>(window, QStringLiteral("fjigen"))->setText(QStringLiteral("2"));
    click(window, QStringLiteral("Command1"));

    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("出席データ取込終了しました。")});
    // 1001 at 09:55 is judged late (2), and 1002 at 09:45 is judged present (1) with an empty
    // judgement text; both rows are stored under period 2 and KA.
    EXPECT_EQ(rawRows(), (QStringList{QStringLiteral("1001|26/06/16|2|KA|09:55:00||2|遅刻"),
                                      QStringLiteral("1002|26/06/16|2|KA|09:45:00||1|")}));
    // After the import the window closes, and the intake screen lists the imported lesson.
    EXPECT_EQ(openWindow(kImport), nullptr);
    QWidget* intake = openWindow(kIntake);
    ASSERT_NE(intake, nullptr);
    EXPECT_EQ(gridRows(control<QTableWidget>(intake, QStringLiteral("MSFlexGrid1"))),
              QStringList{QStringLiteral("26/06/16|2|KA|化学|2")});
}

TEST_P(ChosenFileImportScreenTest, TheEndButtonReturnsToTheIntakeScreenWithoutImporting)
{
    open();
    click(window, QStringLiteral("bt_end"));
    EXPECT_EQ(openWindow(kImport), nullptr);
    EXPECT_NE(openWindow(kIntake), nullptr);
    EXPECT_EQ(rawCount(), 0);
    // Leaving through the end button starts no external program.
    EXPECT_TRUE(starter.started.isEmpty());
}

VELMORA_ON_BOTH_ENGINES(ChosenFileImportScreenTest);
