/*
 * Drives the 初期設定 window on the test databases. SetUp stores a known row in 期, and open() builds
 * the window, loads it and shows it. Helpers read boxes by object name, click buttons and collect
 * every label text and group title. The tests cover loading with the login masked, saving and
 * choosing a folder, refusing bad term dates, a missing settings row, and the reset and end
 * buttons. The fixture's dialogs object supplies queued answers and file names and records the
 * questions, messages and initial paths.
 */
#include "RecordingStarter.h"
#include "SettingsFixture.h"
#include "WindowTesting.h"
#include "windows/SettingsWindow.h"
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using platform::Answer;

class SettingsWindowTest : public SettingsTest, protected windowtesting::OneWindowControls<QLineEdit> {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // This UPDATE has no WHERE, so it sets every row of 期; these are the values the tests
        // expect to see loaded.
        sql(ctx.master, QStringLiteral("UPDATE 期 SET ksymd = '2026/04/01', keymd = '2027/03/31', ip = '10.1.2', "
                                       "idpass = 'reader:s3cret', Dir = '/mnt', File = '/srv/terminals'"));
    }
    void TearDown() override
    {
        // Windows are closed before the base teardown runs.
        windowtesting::closeAllWindows();
        SettingsTest::TearDown();
    }
    void open()
    {
        // window is a QPointer, so it turns null once the window is deleted, as the last test
        // checks.
        window = new settings::SettingsWindow(ctx);
        window->load();
        window->show();
    }
    // Tells OneWindowControls which window control() searches.
    QWidget* windowUnderTest() override { return window; }
    QString text(const QString& box) { return control(box)->text(); }
    // The folder box is a QPlainTextEdit rather than a QLineEdit, so it is looked up with its own
    // type.
    QString folderBox() { return control<QPlainTextEdit>(QStringLiteral("ffile"))->toPlainText(); }
    void click(const QString& button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    // Group titles are collected along with label texts, since some captions are group-box titles.
    QStringList labels()
    {
        QStringList texts;
        for (auto* label : window->findChildren<QLabel*>())
            texts << label->text();
        for (auto* group : window->findChildren<QGroupBox*>())
            texts << group->title();
        return texts;
    }

    QPointer<settings::SettingsWindow> window;
    RecordingStarter starter;
};

TEST_P(SettingsWindowTest, TheStoredSettingsShowWithTheLoginMaskedAndNoLoginAsExample)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("初期設定"));
    EXPECT_EQ(window->objectName(), QStringLiteral("初期設定1"));
    EXPECT_EQ(text(QStringLiteral("fksymd")), "2026/04/01");
    EXPECT_EQ(text(QStringLiteral("fkeymd")), "2027/03/31");
    EXPECT_EQ(text(QStringLiteral("fip")), "10.1.2");
    EXPECT_EQ(text(QStringLiteral("fidpass")), "reader:s3cret");
    EXPECT_EQ(control(QStringLiteral("fidpass"))->echoMode(), QLineEdit::Password);
    // In Password echo mode the text is kept but displayText() hides it.
    EXPECT_NE(control(QStringLiteral("fidpass"))->displayText(), "reader:s3cret");
    EXPECT_EQ(text(QStringLiteral("fdir")), "/mnt");
    EXPECT_EQ(folderBox(), "/srv/terminals");

    const QStringList shown = labels();
    for (const char* expected : {"初期設定", "期間設定", "～", "例　2009/10/01", "例　2010/03/20", "出席データ接続指定 ",
                                 "ネットワーク接続（ＬＡＮ）場合", "ＰＤＡ場合のデータ格納場所", "セグメント",
                                 "例　192.168.1", "ｉｄ:ｐａｓｓ", "例　ユーザー名:パスワード", "Dir", "例　/mnt",
                                 "データ・マスターの初期化を行います"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(shown.join(u' ').contains(QStringLiteral("kelp")));
    const std::pair<const char*, const char*> captions[] = {{"Command1", "ファイル検索"}, {"Command2", "保存"},
                                                            {"Command3", "終了"},         {"Command4", "データクリアー"},
                                                            {"Command5", "マスタークリアー"}};
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(control<QPushButton>(QString::fromUtf8(name))->text(), QString::fromUtf8(caption)) << name;
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(SettingsWindowTest, SaveStoresTheBoxesAsTypedAndAChosenFolderFillsTheRootBox)
{
    open();
    control(QStringLiteral("fdir"))->clear();
    control(QStringLiteral("fidpass"))->setText(QStringLiteral("new:login"));
    const QString preset = QStringLiteral("同期ホルダー（My Documents）指定");
    // First pick returns a path ending in the preset name; the empty second one stands for a
    // cancelled dialog.
    dialogs.fileNames = {QStringLiteral("/data/同期/") + preset, QString()};
    click(QStringLiteral("Command1"));
    // The dialog opens at the home folder joined with the preset name.
    EXPECT_EQ(dialogs.initialPaths.last(), QDir::home().filePath(preset));
    // The box takes the parent of the chosen path: "/data/同期/" plus the preset gives "/data/同期".
    EXPECT_EQ(folderBox(), QStringLiteral("/data/同期"));
    click(QStringLiteral("Command1")); // cancelled: the box keeps its folder
    EXPECT_EQ(folderBox(), QStringLiteral("/data/同期"));

    click(QStringLiteral("Command2"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("保存しました")});
    // The cleared Dir box is stored as an empty string, File as the chosen folder, and the
    // untouched start date stays as loaded.
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期 WHERE Dir = '' AND idpass = 'new:login' "
                                               "AND File = ? AND ksymd = '2026/04/01'"),
                    {QStringLiteral("/data/同期")}),
              1);
    EXPECT_EQ(text(QStringLiteral("fidpass")), "new:login");
}

TEST_P(SettingsWindowTest, TermDatesThatAreNoDatesOrEndBeforeTheStartAreRefusedAndNothingIsStored)
{
    open();
    // Matches only the row from SetUp, so a count of 1 shows that nothing was written, including
    // the segment changed to 10.9.9.
    const QString stored = QStringLiteral("SELECT COUNT(*) FROM 期 WHERE ksymd = '2026/04/01' AND keymd = '2027/03/31' "
                                          "AND ip = '10.1.2'");
    struct Case {
        const char* start;
        const char* end;
        const char* message;
        const char* focus;
    };
    // Errors in the start date put focus on fksymd and errors in the end date on fkeymd; an end
    // before the start counts as an end-date error.
    const Case refused[] = {
        {"2026/13/45", "2027/03/31", "期間設定の開始日を日付で入力してください（例　2009/10/01）", "fksymd"},
        {"", "2027/03/31", "期間設定の開始日を日付で入力してください（例　2009/10/01）", "fksymd"},
        {"2026/04/01", "来年三月", "期間設定の終了日を日付で入力してください（例　2010/03/20）", "fkeymd"},
        {"2026/04/01", "2026/03/31", "期間設定の終了日が開始日より前です", "fkeymd"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.start + std::string(" / ") + c.end);
        control(QStringLiteral("fksymd"))->setText(QString::fromUtf8(c.start));
        control(QStringLiteral("fkeymd"))->setText(QString::fromUtf8(c.end));
        control(QStringLiteral("fip"))->setText(QStringLiteral("10.9.9"));
        click(QStringLiteral("Command2"));
        EXPECT_EQ(dialogs.messages.last(), QString::fromUtf8(c.message));
        EXPECT_EQ(window->focusWidget(), control(QString::fromUtf8(c.focus)));
        EXPECT_EQ(count(ctx.master, stored), 1); // nothing of the boxes stored, the segment neither
    }

    control(QStringLiteral("fksymd"))->setText(QStringLiteral("26/04/01"));
    // A two-digit year is accepted, and an end equal to the start is allowed.
    control(QStringLiteral("fkeymd"))->setText(QStringLiteral("26/04/01")); // a term of one day
    click(QStringLiteral("Command2"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("保存しました"));
    EXPECT_EQ(count(ctx.master,
                    QStringLiteral("SELECT COUNT(*) FROM 期 WHERE ksymd = '26/04/01' AND ip = '10.9.9'")),
              1);
}

TEST_P(SettingsWindowTest, WithoutTheSettingsRowTheWindowSaysSoAndStoresNothing)
{
    // Removes every row of 期, so the window has no settings row to load or update.
    sql(ctx.master, QStringLiteral("DELETE FROM 期"));
    open();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("初期設定データ（期）がありません")});
    EXPECT_TRUE(text(QStringLiteral("fksymd")).isEmpty());
    control(QStringLiteral("fksymd"))->setText(QStringLiteral("2026/04/01"));
    control(QStringLiteral("fkeymd"))->setText(QStringLiteral("2027/03/31"));
    click(QStringLiteral("Command2"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("初期設定データ（期）がないため、保存されませんでした"));
    // Save does not insert a replacement row.
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期")), 0);
}

TEST_P(SettingsWindowTest, TheResetButtonsAskAndEmptyTheirTablesAndEndReturnsToTheLauncher)
{
    fillEveryTable();
    open();
    // The first Data reset click is declined; the second Data reset and the Master reset are each
    // accepted.
    dialogs.answers = {Answer::No, Answer::Yes, Answer::Yes};
    click(QStringLiteral("Command4"));
    // After the No answer no table has been emptied.
    EXPECT_TRUE(emptyTables().isEmpty());
    click(QStringLiteral("Command4"));
    click(QStringLiteral("Command5"));
    EXPECT_EQ(dialogs.questions, (QStringList{QStringLiteral("本当にデータを初期化しますか？"),
                                              QStringLiteral("本当にデータを初期化しますか？"),
                                              QStringLiteral("本当にマスター初期化しますか？")}));
    EXPECT_EQ(dialogs.messages,
              (QStringList{QStringLiteral("データ全て初期化しました"), QStringLiteral("マスター全て初期化しました")}));
    // 6 data tables plus 5 master tables give 11; 期 is not among them and keeps its row.
    EXPECT_EQ(emptyTables().size(), 11);
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期")), 1);

    click(QStringLiteral("Command3"));
    // Processes the pending deferred delete of the closed window, so the QPointer turns null and
    // the launcher start is recorded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(starter.started, QStringList{QStringLiteral("menu")});
    EXPECT_TRUE(window.isNull());
}

VELMORA_ON_BOTH_ENGINES(SettingsWindowTest);
