/*
 * Drives the reader intake window as an operator would. Each test opens the screen on the
 * fixture's prepared databases, clicks buttons and types into boxes found by object name, and
 * sends activation events. It then checks the grid, the status label, the dialogs the fixture
 * records, and which windows are open afterwards. Reader intakes go through a service swapped in
 * with setReaderService. That service is either a real FTP client on a local test server or
 * ImpatientService, which fails every listing and can run test code while the window waits. Every
 * test runs on both database engines.
 */
#include "WindowFixture.h"
#include "IntakeNames.h"
#include "common/FolderMemory.h"
#include "windows/IntakeWindow.h"
#include <QDir>
#include <QFile>

namespace {


// Stands in for a reader and, while the intake waits on it, does what an impatient operator would.
class ImpatientService : public rollgate::ReaderFileService {
public:
    // Counts each listing, runs the test's callback while the window is still inside its intake,
    // and then always throws a Timeout, so every intake through this service fails.
    QList<QByteArray> list(const rollgate::ReaderAddress&) override
    {
        ++lists;
        if (duringWait)
            duringWait();
        throw platform::FtpError(platform::FtpError::Kind::Timeout, QStringLiteral("no reader"));
    }
    QByteArray download(const rollgate::ReaderAddress&, const QByteArray&) override { return {}; }
    void remove(const rollgate::ReaderAddress&, const QByteArray&) override {}
    bool rename(const rollgate::ReaderAddress&, const QByteArray&, const QByteArray&) override { return false; }
    // Called from inside list, that is, while the window waits for the reader; when it is left
    // empty the listing simply fails.
    std::function<void()> duringWait;
    int lists = 0;
};

} // namespace

// The window is held in a QPointer, so a window deleted on close reads as null instead of
// dangling.
class IntakeScreenTest : public IntakeWindowTest {
protected:
    rollgate::IntakeWindow* open()
    {
        window = rollgate::showIntakeScreen(state);
        return window;
    }
    // Controls are looked up by object name, so these helpers depend on the window keeping those
    // names.
    QTableWidget* grid() { return control<QTableWidget>(window, QStringLiteral("MSFlexGrid1")); }
    QString status() { return control<QLabel>(window, QStringLiteral("Label1"))->text(); }

    QPointer<rollgate::IntakeWindow> window;
};

TEST_P(IntakeScreenTest, TheWindowShowsItsControlsAndTheImportedLessons)
{
    // Only KA gets a subject name. The grid groups rows by date, period and subject and counts
    // cards, so the first lesson shows 2. MA forms its own row, and because it has no Subjlist
    // entry it shows a placeholder name.
    addSubject(QStringLiteral("KA"), QStringLiteral("化学"));
    addRaw(QStringLiteral("1001"), QStringLiteral("26/06/15"), 1, QStringLiteral("KA"));
    addRaw(QStringLiteral("1002"), QStringLiteral("26/06/15"), 1, QStringLiteral("KA"));
    addRaw(QStringLiteral("1001"), QStringLiteral("26/06/15"), 1, QStringLiteral("MA")); // same lesson, other code
    addRaw(QStringLiteral("1001"), QStringLiteral("26/06/12"), 3, QStringLiteral("KA"));
    open();

    EXPECT_EQ(window->windowTitle(), QStringLiteral("出席データ取込・認証"));
    // Label1 starts empty; it is the status line that status() reads.
    const std::vector<std::pair<const char*, const char*>> captions = {
        {"Label5", "出席データ取込・認証"}, {"Label2", "出席データを取込ます。接続を確認してください。"},
        {"Label6", "機種"}, {"Label8", "ip or 'usb'"}, {"Label1", ""},
        {"Label9", "出席データを指定ファイルより取り込みます。"}, {"Label7", "ファイル"},
        {"Label3", "取込済み出席データ一覧"}, {"Label4", "認証を行うデータを選択してください"}};
    for (const auto& [name, text] : captions)
        EXPECT_EQ(control<QLabel>(window, QString::fromUtf8(name))->text(), QString::fromUtf8(text)) << name;
    for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
             {"Command1", "データ取込"}, {"Command2", "データ取込"}, {"Command3", "検索"}, {"bt_end", "終了"}})
        EXPECT_EQ(control<QPushButton>(window, QString::fromUtf8(name))->text(), QString::fromUtf8(text)) << name;
    control<QLineEdit>(window, QStringLiteral("fip"));
    control<QLineEdit>(window, QStringLiteral("Text1"));

    QStringList headings;
    for (int column = 0; column < grid()->columnCount(); ++column)
        headings << grid()->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headings, (QStringList{QString(), QStringLiteral(" 日　付"), QStringLiteral("時限"), QStringLiteral("科目"),
                                     QStringLiteral("科目名"), QStringLiteral("人数")}));
    // Rows come sorted by date, period and subject, and a code without a subject entry shows the
    // full-width asterisk placeholder instead of a name.
    EXPECT_EQ(gridRows(grid()), (QStringList{QStringLiteral("26/06/12|3|KA|化学|1"),
                                             QStringLiteral("26/06/15|1|KA|化学|2"),
                                             QStringLiteral("26/06/15|1|MA|＊＊　＊＊|1")}));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

TEST_P(IntakeScreenTest, AnEmptiedTableLeavesTheListAsItWas)
{
    open();
    EXPECT_EQ(grid()->rowCount(), 0);

    addRaw(QStringLiteral("1001"), QStringLiteral("26/06/15"), 1, QStringLiteral("KA"));
    // Activation refreshes the grid, so sending WindowActivate stands in for the operator
    // returning to the window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);
    EXPECT_EQ(gridRows(grid()), QStringList{QStringLiteral("26/06/15|1|KA|＊＊　＊＊|1")});

    // Once the table is empty, a refresh leaves the previous rows on screen instead of clearing
    // them; this expectation pins that behaviour.
    sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
    QApplication::sendEvent(window, &activate);
    EXPECT_EQ(gridRows(grid()), QStringList{QStringLiteral("26/06/15|1|KA|＊＊　＊＊|1")});
}

// Every activation refreshes the list, and closing a message box activates the window again: a list that
// cannot be read is told once, so the operator is not caught in one message after another.
TEST_P(IntakeScreenTest, AListThatCannotBeReadIsToldOnceNotOnEveryActivation)
{
    open();
    dialogs.messages.clear();
    // Dropping the table makes every refresh fail, yet three activations must still produce only
    // one message.
    sql(ctx.attendance, QStringLiteral("DROP TABLE 出席データ"));
    QEvent activate(QEvent::WindowActivate);
    for (int i = 0; i < 3; ++i)
        QApplication::sendEvent(window, &activate);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_P(IntakeScreenTest, AMissingSettingsRowIsToldAndTheListStillFills)
{
    // With no settings row the window warns, and it still lists the raw data.
    sql(ctx.master, QStringLiteral("DELETE FROM 期"));
    addRaw(QStringLiteral("1001"), QStringLiteral("26/06/15"), 1, QStringLiteral("KA"));
    open();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("コントロールマスターが設定されていません")});
    EXPECT_EQ(grid()->rowCount(), 1);
}

TEST_P(IntakeScreenTest, EnterInTheMachineNumberBoxChecksIt)
{
    open();
    // The rejected entries are a number above 254, letters, an empty box and upper-case USB; the
    // accepted ones below are usb, 254 and 0, so the word is matched case-sensitively and numbers
    // run from 0 to 254.
    for (const QString& entry : {QStringLiteral("255"), QStringLiteral("abc"), QString(), QStringLiteral("USB")}) {
        dialogs.messages.clear();
        // Focus is moved away first, so the check that focus returns to fip after the message
        // proves something.
        control<QPushButton>(window, QStringLiteral("Command3"))->setFocus();
        typeEnter(window, QStringLiteral("fip"), entry);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("機種番号を正しく入力してください")}) << entry.toStdString();
        EXPECT_EQ(window->focusWidget(), control<QLineEdit>(window, QStringLiteral("fip")));
    }
    dialogs.messages.clear();
    for (const QString& entry : {QStringLiteral("usb"), QStringLiteral("254"), QStringLiteral("0")})
        typeEnter(window, QStringLiteral("fip"), entry);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(status(), QString()); // Enter never starts the intake
}

TEST_P(IntakeScreenTest, TheIntakeButtonFetchesTheReaderFileAndListsItsLesson)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(kReaderFile, readerFile({QStringLiteral("20260615084500,1001,KA,U1")}));
    // The ip column holds a three-part prefix, and the machine number typed into fip supplies the
    // last part, so entering 1 reaches the test server.
    sql(ctx.master, QStringLiteral("UPDATE 期 SET ip = ?, idpass = ?"), {QStringLiteral("127.0.0"), server.login()});
    open();
    // The service must be swapped in after open and before the click.
    window->setReaderService(testReaderService(server.port()));

    control<QLineEdit>(window, QStringLiteral("fip"))->setText(QStringLiteral("1"));
    click(window, QStringLiteral("Command1"));

    EXPECT_EQ(gridRows(grid()), QStringList{QStringLiteral("26/06/15|1|KA|＊＊　＊＊|1")});
    // After its lines were stored the reader's file is gone, and the status line still shows the
    // waiting text after a finished intake.
    EXPECT_FALSE(server.hasFile(kReaderFile));
    EXPECT_EQ(status(), kWaiting);
    EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("Command1"))->isEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

TEST_P(IntakeScreenTest, AFailedIntakeIsToldWithoutTheLoginAndTheWindowWorksAgain)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(kReaderFile, readerFile({QStringLiteral("20260615084500,1001,KA,U1")}));
    sql(ctx.master, QStringLiteral("UPDATE 期 SET ip = ?, idpass = ?"),
        {QStringLiteral("127.0.0"), server.user() + QStringLiteral(":WrongSecret7")});
    open();
    window->setReaderService(testReaderService(server.port()));

    typeEnter(window, QStringLiteral("fip"), QStringLiteral("1"));
    click(window, QStringLiteral("Command1"));

    // The message joins the network hint and the login failure on two lines without the password;
    // the file stays on the server and nothing is stored.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("ネットワークを確認してください\n読取装置がログインを受け付けませんでした"
                                                           "（ユーザー名とパスワードを確認してください）")});
    EXPECT_EQ(status(), kWaiting);
    EXPECT_TRUE(server.hasFile(kReaderFile));
    EXPECT_EQ(rawCount(), 0);
    // Every label is searched for the password, not only the status line.
    for (QLabel* label : window->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("WrongSecret7")));
    EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("Command1"))->isEnabled());
    EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("bt_end"))->isEnabled());
}

TEST_P(IntakeScreenTest, WhileAnIntakeWaitsTheWindowTakesNoOtherCommand)
{
    sql(ctx.master, QStringLiteral("UPDATE 期 SET ip = ?"), {QStringLiteral("127.0.0")});
    open();
    auto service = std::make_unique<ImpatientService>();
    ImpatientService* reader = service.get();
    window->setReaderService(std::move(service));
    // Starts true, so the expectation below also fails if duringWait never ran.
    bool closedWhileWaiting = true;
    // Runs while the listing is pending: every button must be disabled, a further click on
    // Command1 must start nothing, and the close request must be refused, with close returning
    // false.
    reader->duringWait = [&] {
        EXPECT_TRUE(window->isBusy());
        for (const char* name : {"Command1", "Command2", "Command3", "bt_end"})
            EXPECT_FALSE(control<QPushButton>(window, QString::fromLatin1(name))->isEnabled()) << name;
        click(window, QStringLiteral("Command1"));
        closedWhileWaiting = window->close();
    };
    control<QLineEdit>(window, QStringLiteral("fip"))->setText(QStringLiteral("1"));
    click(window, QStringLiteral("Command1"));

    // After the failed intake the window is idle again and its intake button is enabled.
    EXPECT_EQ(reader->lists, 1); // no second intake started
    EXPECT_FALSE(closedWhileWaiting);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isBusy());
    EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("Command1"))->isEnabled());
}

TEST_P(IntakeScreenTest, ClickingALessonHandsItToTheAuthenticationScreen)
{
    addRaw(QStringLiteral("1001"), QStringLiteral("26/06/15"), 2, QStringLiteral("KA"));
    open();
    QTableWidget* table = grid();
    // Clicks the subject-name cell of the only row. The lesson's date, period and subject go into
    // the shared state, and the intake window closes while the authentication window opens.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 4)).center());

    EXPECT_EQ(state.currentLessonDate, QStringLiteral("26/06/15"));
    EXPECT_EQ(state.context.currentPeriod, 2);
    EXPECT_EQ(state.currentLessonSubject, QStringLiteral("KA"));
    EXPECT_NE(openWindow(QStringLiteral("出席認証")), nullptr);
    EXPECT_EQ(openWindow(kIntake), nullptr);
}

TEST_P(IntakeScreenTest, TheSearchButtonFillsTheFileBoxAndRemembersTheFolder)
{
    open();
    dialogs.fileNames = {QStringLiteral("/data/readers/copy.txt"), QString()};
    click(window, QStringLiteral("Command3"));
    EXPECT_EQ(control<QLineEdit>(window, QStringLiteral("Text1"))->text(), QStringLiteral("/data/readers/copy.txt"));
    // Only the folder part, with its trailing slash, is remembered, and the second dialog starts
    // in it.
    EXPECT_EQ(common::GetSavedFolder(ctx.master, common::IntakeFile), QStringLiteral("/data/readers/"));

    // A cancelled dialog keeps its previous choice.
    click(window, QStringLiteral("Command3"));
    EXPECT_EQ(control<QLineEdit>(window, QStringLiteral("Text1"))->text(), QStringLiteral("/data/readers/copy.txt"));
    ASSERT_EQ(dialogs.initialPaths.size(), 2);
    EXPECT_EQ(dialogs.initialPaths.at(1), QStringLiteral("/data/readers/"));
}

TEST_P(IntakeScreenTest, TheFileIntakeButtonChecksTheFileAndOpensTheImport)
{
    open();
    // With the file box empty, the button warns, puts focus on Text1 and opens nothing.
    click(window, QStringLiteral("Command2"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("ファイルを指定してください")});
    EXPECT_EQ(window->focusWidget(), control<QLineEdit>(window, QStringLiteral("Text1")));

    const QString path = folder.filePath(QStringLiteral("copy.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A line with only a stamp and a card is enough: the date from its stamp becomes the current
    // lesson date, and the import window shows it.
    file.write(readerFile({QStringLiteral("20260616084500,1001")}));
    file.close();
    control<QLineEdit>(window, QStringLiteral("Text1"))->setText(path);
    click(window, QStringLiteral("Command2"));

    EXPECT_EQ(state.currentLessonDate, QStringLiteral("26/06/16"));
    EXPECT_EQ(state.intakeFilePath, path);
    QWidget* import = openWindow(QStringLiteral("データ取込"));
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(control<QLabel>(import, QStringLiteral("fymd"))->text(), QStringLiteral("26/06/16"));
    EXPECT_EQ(openWindow(kIntake), nullptr);
}

TEST_P(IntakeScreenTest, TheEndButtonStartsTheLauncherAndCloses)
{
    open();
    click(window, QStringLiteral("bt_end"));
    // The launcher is started under the name menu through the fixture's program starter, and the
    // intake window is gone afterwards.
    EXPECT_EQ(starter.started, QStringList{QStringLiteral("menu")});
    EXPECT_EQ(openWindow(kIntake), nullptr);
}

// Instantiates every test above once for each database engine.
VELMORA_ON_BOTH_ENGINES(IntakeScreenTest);
