/*
 * Tests the start window of the registration import, opened through showStartWindow on the
 * fixture's databases. They check its fixed captions, and that its checkbox shows the registration
 * switch from the master settings row and stores it again on every click. They check that the path
 * field and the file dialog drive the same import and messages as ImportRegistrations. They also
 * check that the edit button opens a separate window that stays open after the start window
 * closes.
 */
#include "EnrolloadFixture.h"
#include "common/FolderMemory.h"
#include "windows/StartWindow.h"
#include <QCheckBox>
#include <QLabel>
#include <QPointer>

class StartWindowTest : public EnrolloadTest {
protected:
    QWidget* open()
    {
        window = enrolload::showStartWindow(ctx);
        return window;
    }
    QCheckBox* box() { return control<QCheckBox>(window, QStringLiteral("frisyu")); }
    // A QPointer, so it reads null once the window has been deleted, as after the end button.
    QPointer<enrolload::StartWindow> window;
};

TEST_P(StartWindowTest, TheWindowShowsItsTextsAndTheStoredSwitch)
{
    // risyu = 1 is stored before the window opens, so the checked box shows that the switch is
    // loaded from the database at open.
    sql(ctx.master, QStringLiteral("UPDATE 期 SET risyu = 1"));
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("enrolload"));
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("Label1"))->text(), QStringLiteral("enrolload"));
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("Label2"))->text(), QStringLiteral("簡易履修登録"));
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("Label3"))->text(), QStringLiteral("出席者を全て履修者とみなす"));
    const QList<std::pair<QString, QString>> buttons = {
        {"Command1", "ファイル検索"}, {"Command2", "取込"}, {"Command4", "履修データ修正"}, {"Command3", "終了"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(control<QPushButton>(window, name)->text(), caption) << name.toStdString();
    EXPECT_TRUE(box()->isChecked());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(StartWindowTest, EachClickOnTheSwitchIsStoredAtOnce)
{
    open();
    EXPECT_FALSE(box()->isChecked());
    // Each click is stored at once: 1 after the first click and 0 after the second, with no
    // separate save step.
    QTest::mouseClick(box(), Qt::LeftButton);
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT risyu FROM 期")), 1);
    QTest::mouseClick(box(), Qt::LeftButton);
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT risyu FROM 期")), 0);
}

TEST_P(StartWindowTest, WithoutASettingsRowTheSwitchIsToldAndStoresNothing)
{
    sql(ctx.master, QStringLiteral("DELETE FROM 期"));
    open();
    EXPECT_FALSE(box()->isChecked());
    // Two errors are expected: one when the window reads the missing row at open, and one when the
    // click tries to store the switch.
    QTest::mouseClick(box(), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("Systm error 0001"), QStringLiteral("Systm error 0001")}));
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期")), 0);
}

TEST_P(StartWindowTest, TheChosenFileIsImportedAndThePathKeptOnlyWhenRefused)
{
    open();
    const QString broken = writeFile(QStringLiteral("broken.csv"), importfiles::cp932({QStringLiteral("1001,KA")}));
    const QString good = writeFile(QStringLiteral("good.csv"), importfiles::cp932({QStringLiteral("1001,KA,80")}));
    dialogs.fileNames = {broken, good};
    QLineEdit* path = control<QLineEdit>(window, QStringLiteral("Text1"));

    // With the path field empty, the import only asks for a file and moves focus to the path
    // field.
    click(window, QStringLiteral("Command2"));
    EXPECT_EQ(window->focusWidget(), path);
    click(window, QStringLiteral("Command1"));
    // The file dialog opens at the folder saved under the key the test passes; dialogs.fileNames
    // hands out broken.csv first, then good.csv.
    EXPECT_EQ(dialogs.initialPaths.first(), common::GetSavedFolder(ctx.master, 999));
    click(window, QStringLiteral("Command2"));
    // After a refused import the path stays in the field, so the same file can be fixed and
    // imported again.
    EXPECT_EQ(path->text(), broken);
    click(window, QStringLiteral("Command1"));
    EXPECT_EQ(common::savedValue(ctx.master, common::RegistrationImportFile), good);
    click(window, QStringLiteral("Command2"));
    // A finished import clears the path field; the stored registrations are then only the good
    // file's one row.
    EXPECT_TRUE(path->text().isEmpty());
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("履修データを指定してください"),
                                             QStringLiteral("データが取り込めませんファイルを確認してください（1行目）"),
                                             QStringLiteral("取込みました")}));
    EXPECT_EQ(registrations(), QStringList{QStringLiteral("1001|KA|80")});
}

TEST_P(StartWindowTest, TheEditorOpensBesideAndTheEndButtonReturnsToTheLauncher)
{
    open();
    click(window, QStringLiteral("Command4"));
    QWidget* editor = openWindow(QStringLiteral("履修修正"));
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(openWindow(QStringLiteral("enrolload")), nullptr);
    click(window, QStringLiteral("Command3"));
    // The end button starts the launcher program and closes the start window, while the editor
    // stays open as the same widget.
    EXPECT_EQ(starter.started, QStringList{QStringLiteral("menu")});
    EXPECT_EQ(openWindow(QStringLiteral("enrolload")), nullptr);
    EXPECT_EQ(openWindow(QStringLiteral("履修修正")), editor);
}

VELMORA_ON_BOTH_ENGINES(StartWindowTest);
