#include "IntakeFixture.h"
#include "common/PeriodTimesLoader.h"
#include "platform/ProgramStarter.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

using rollgate::IntakeEnd;
using rollgate::ImportReaderTouches;

namespace {

const QString kReaderFile = QStringLiteral("出席データ.txt");
const QString kWaiting = QStringLiteral("出席データ取込開始しました。しばらくお待ちください。");
const QString kNetwork = QStringLiteral("ネットワークを確認してください");
const QString kCheckSettings = QStringLiteral("初期設定を確認してください");

// Monday 2026/06/15: one card on time for KA (subject in the line), one late without subject (the timetable
// gives MA).
const QStringList kTwoTouches = {QStringLiteral("20260615084500,1001,KA,U1"),
                                 QStringLiteral("20260615085512,1002,,U2")};
const QStringList kTwoRows = {QStringLiteral("1001|26/06/15|1|KA|08:45:00||1|"),
                              QStringLiteral("1002|26/06/15|1|MA|08:55:12||2|遅刻")};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The real FTP service, with a hook after each download (to act as a reader writing meanwhile).
class WatchedService : public rollgate::ReaderFileService {
public:
    explicit WatchedService(int port) : m_real(testReaderService(port)) {}
    // The names in code-unit order, which puts kamoku.txt before 出席データ.txt.
    QStringList list(const rollgate::ReaderAddress& reader) override
    {
        QStringList names = m_real->list(reader);
        names.sort();
        return names;
    }
    QByteArray download(const rollgate::ReaderAddress& reader, const QString& name) override
    {
        QByteArray content = m_real->download(reader, name);
        ++downloads;
        if (afterDownload)
            afterDownload(downloads);
        return content;
    }
    void remove(const rollgate::ReaderAddress& reader, const QString& name) override
    {
        if (failRemove)
            throw platform::FtpError(platform::FtpError::Kind::Transfer, QStringLiteral("connection lost"));
        m_real->remove(reader, name);
    }
    void append(const rollgate::ReaderAddress& reader, const QString& name, const QByteArray& data) override
    {
        if (failAppend)
            throw platform::FtpError(platform::FtpError::Kind::Transfer, QStringLiteral("connection lost"));
        m_real->append(reader, name, data);
    }
    std::function<void(int)> afterDownload;
    int downloads = 0;
    bool failRemove = false;
    bool failAppend = false;

private:
    std::unique_ptr<rollgate::FtpReaderFileService> m_real;
};

} // namespace

class ReaderIntakeTest : public IntakeTest {
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setTimetable(2, {QStringLiteral("MA"), QStringLiteral("EN"), QStringLiteral("0"), QString(), QString(), QString()});
    }

    // The FTP intake of machine 1 at 127.0.0 against the server.
    rollgate::IntakeResult fetch(FtpTestServer& server, const QString& dir = QString(), const QString& login = {})
    {
        setReaderSettings(QStringLiteral("127.0.0"), login.isNull() ? server.login() : login, dir, QString());
        auto service = testReaderService(server.port());
        return ImportReaderTouches(state, QStringLiteral("1"), *service, progress);
    }
    rollgate::IntakeResult fromFolders()
    {
        auto service = testReaderService(freeLocalPort());
        return ImportReaderTouches(state, QStringLiteral("usb"), *service, progress);
    }
    QString terminals() const { return folder.filePath(QStringLiteral("terminals")); }

    RecordingIntakeProgress progress;
};

TEST_P(ReaderIntakeTest, AReaderFileIsFetchedRecordedAndDeletedAndNothingElseIsTouched)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QByteArray content = readerFile(kTwoTouches);
    server.putFile(kReaderFile, content);
    // The system writes kamoku.txt beside the touch file; it must be neither read nor deleted.
    server.putFile(QStringLiteral("kamoku.txt"), readerFile({QStringLiteral("20260615090000,9999,XX,U9")}));
    server.putFile(QStringLiteral("a.txt"), "x");
    setReaderSettings(QStringLiteral("127.0.0"), server.login(), QString(), QString());
    WatchedService service(server.port());

    const rollgate::IntakeResult result = ImportReaderTouches(state, QStringLiteral("1"), service, progress);

    EXPECT_EQ(result.end, IntakeEnd::Finished);
    EXPECT_EQ(result.recorded, 2);
    EXPECT_EQ(rawRows(), kTwoRows);
    EXPECT_FALSE(server.hasFile(kReaderFile));
    EXPECT_TRUE(server.hasFile(QStringLiteral("kamoku.txt")));
    EXPECT_TRUE(server.hasFile(QStringLiteral("a.txt")));
    EXPECT_EQ(fileBytes(programFile(kReaderFile)), content); // the local copy of the fetched file
    EXPECT_EQ(progress.statuses, QStringList{kWaiting});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

TEST_P(ReaderIntakeTest, TheReaderFolderIsTakenFromDirAndTheLoginFolderWhenDirIsEmpty)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QString inFolder = QStringLiteral("term/データ/") + kReaderFile;
    server.putFile(inFolder, readerFile({kTwoTouches.at(0)}));
    server.putFile(kReaderFile, readerFile({kTwoTouches.at(1)}));

    EXPECT_EQ(fetch(server, QStringLiteral("term/データ")).end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), QStringList{kTwoRows.at(0)});
    EXPECT_FALSE(server.hasFile(inFolder));
    EXPECT_TRUE(server.hasFile(kReaderFile));

    EXPECT_EQ(fetch(server, QString()).end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), kTwoRows);
    EXPECT_FALSE(server.hasFile(kReaderFile));
}

TEST_P(ReaderIntakeTest, AnEmptyReaderFileIsKeptAndTold)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(kReaderFile, QByteArray());

    EXPECT_EQ(fetch(server).end, IntakeEnd::Stopped);
    EXPECT_TRUE(server.hasFile(kReaderFile));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("データはありません")});
    EXPECT_EQ(progress.statuses, (QStringList{kWaiting, QString()})); // the waiting text is taken away
}

TEST_P(ReaderIntakeTest, AFolderWithoutTheTouchFileIsTold)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(QStringLiteral("kamoku.txt"), readerFile({kTwoTouches.at(0)}));
    server.putFile(QStringLiteral("出席データ.TXT"), readerFile({kTwoTouches.at(0)}));

    EXPECT_EQ(fetch(server).end, IntakeEnd::Stopped);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("出席データがありません")});
    EXPECT_EQ(rawCount(), 0);
    EXPECT_TRUE(server.hasFile(QStringLiteral("kamoku.txt")));
}

TEST_P(ReaderIntakeTest, ARefusedLoginOrADroppedDownloadKeepsTheFileAndRecordsNothing)
{
    struct Case {
        const char* name;
        FtpTestServer::Mode mode;
        bool wrongPassword;
    };
    for (const Case& c : {Case{"wrong password", FtpTestServer::Mode::Normal, true},
                          Case{"dropped during download", FtpTestServer::Mode::DropDuringRetr, false},
                          Case{"stalled during download", FtpTestServer::Mode::StallDuringRetr, false}}) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        FtpTestServer server(c.mode);
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("20260615084500,%1,KA,U").arg(1000 + i);
        const QByteArray content = readerFile(lines);
        server.putFile(kReaderFile, content);

        const QString login = c.wrongPassword ? server.user() + QStringLiteral(":NotTheSecret") : server.login();
        EXPECT_EQ(fetch(server, QString(), login).end, IntakeEnd::Stopped);

        EXPECT_EQ(server.fileContent(kReaderFile), content);
        EXPECT_EQ(rawCount(), 0);
        EXPECT_EQ(dialogs.messages, QStringList{kNetwork});
        EXPECT_EQ(progress.statuses.last(), kWaiting); // the waiting text stays
    }
}

TEST_P(ReaderIntakeTest, AReaderThatNeverAnswersEndsInTheNetworkMessage)
{
    SilentServer silent;
    setReaderSettings(QStringLiteral("127.0.0"), QStringLiteral("reader:secret"), QString(), QString());
    auto service = testReaderService(silent.port());
    EXPECT_EQ(ImportReaderTouches(state, QStringLiteral("1"), *service, progress).end, IntakeEnd::Stopped);
    EXPECT_EQ(dialogs.messages, QStringList{kNetwork});
    EXPECT_GT(progress.keepAlives, 1); // the window kept repainting while it waited
}

TEST_P(ReaderIntakeTest, AFailureWhileRecordingLeavesTheReaderFileAndTheTablesAsTheyWere)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QByteArray content = readerFile(kTwoTouches + QStringList{QStringLiteral("20260615084600,1003,KA,U3")});
    server.putFile(kReaderFile, content);
    failOnRawInsert(QStringLiteral("1003"));

    EXPECT_EQ(fetch(server).end, IntakeEnd::Stopped);
    EXPECT_EQ(rawCount(), 0); // the two lines before the failing one are not kept either
    EXPECT_EQ(server.fileContent(kReaderFile), content);
    EXPECT_EQ(dialogs.messages, QStringList{kNetwork});
}

TEST_P(ReaderIntakeTest, ADeletionThatFailsKeepsNothingRecorded)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QByteArray content = readerFile(kTwoTouches);
    server.putFile(kReaderFile, content);
    WatchedService service(server.port());
    service.failRemove = true;
    setReaderSettings(QStringLiteral("127.0.0"), server.login(), QString(), QString());

    EXPECT_EQ(ImportReaderTouches(state, QStringLiteral("1"), service, progress).end, IntakeEnd::Stopped);
    EXPECT_EQ(rawCount(), 0); // the next intake reads the same lines: they must not count twice
    EXPECT_EQ(server.fileContent(kReaderFile), content);
    EXPECT_EQ(dialogs.messages, QStringList{kNetwork});
}

TEST_P(ReaderIntakeTest, ACommitThatFailsAfterTheDeletionPutsTheFileBackOnTheReader)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QByteArray content = readerFile(kTwoTouches);
    server.putFile(kReaderFile, content);
    failAtCommitAfterRawInsert(QStringLiteral("1002"));

    EXPECT_EQ(fetch(server).end, IntakeEnd::Stopped);
    EXPECT_EQ(rawCount(), 0);
    EXPECT_EQ(server.fileContent(kReaderFile), content);
    EXPECT_EQ(dialogs.messages, QStringList{kNetwork});
}

TEST_P(ReaderIntakeTest, WhenTheFileCannotGoBackOnTheReaderItsLinesAreKeptInAFileOfTheirOwn)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QByteArray content = readerFile(kTwoTouches);
    server.putFile(kReaderFile, content);
    failAtCommitAfterRawInsert(QStringLiteral("1002"));
    WatchedService service(server.port());
    service.failAppend = true;
    setReaderSettings(QStringLiteral("127.0.0"), server.login(), QString(), QString());

    EXPECT_EQ(ImportReaderTouches(state, QStringLiteral("1"), service, progress).end, IntakeEnd::Stopped);
    const QString rescue = programFile(QStringLiteral("出席データ_退避_20260615090000.txt"));
    EXPECT_EQ(fileBytes(rescue), content);
    EXPECT_EQ(rawCount(), 0);
    EXPECT_EQ(dialogs.messages,
              (QStringList{QStringLiteral("出席データを保存できませんでした。読み取ったデータを次のファイルに保管しました。\n%1")
                               .arg(rescue),
                           kNetwork}));
}

TEST_P(ReaderIntakeTest, ATouchWrittenWhileTheFileIsReadIsNotDeletedUnread)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(kReaderFile, readerFile({kTwoTouches.at(0)}));
    WatchedService service(server.port());
    // The reader appends the second touch right after the intake's first read.
    service.afterDownload = [&](int downloads) {
        if (downloads == 1)
            server.putFile(kReaderFile, readerFile(kTwoTouches));
    };
    setReaderSettings(QStringLiteral("127.0.0"), server.login(), QString(), QString());

    EXPECT_EQ(ImportReaderTouches(state, QStringLiteral("1"), service, progress).end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), kTwoRows); // each touch once
    EXPECT_FALSE(server.hasFile(kReaderFile));
}

TEST_P(ReaderIntakeTest, TheMachineNumberIsCheckedBeforeAnythingElse)
{
    for (const QString& entry : {QStringLiteral("255"), QStringLiteral("abc"), QString(), QStringLiteral("USB")}) {
        SCOPED_TRACE(entry.toStdString());
        dialogs.messages.clear();
        auto service = testReaderService(freeLocalPort());
        EXPECT_EQ(ImportReaderTouches(state, entry, *service, progress).end, IntakeEnd::BadMachineNumber);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("機種番号を正しく入力してください")});
    }
    EXPECT_TRUE(progress.statuses.isEmpty());
    for (const QString& entry : {QStringLiteral("254"), QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("usb")})
        EXPECT_TRUE(rollgate::isAcceptedMachineEntry(entry)) << entry.toStdString();
}

TEST_P(ReaderIntakeTest, AMissingOrBrokenReaderFormatOrPeriodTableStopsBeforeAnyFile)
{
    writeFile(terminals() + u'/' + kReaderFile, readerFile(kTwoTouches));
    setReaderSettings(QString(), QString(), QString(), terminals());
    const QString format = QStringLiteral("データフォーマットファイルが正しくありません");

    sql(ctx.master, QStringLiteral("UPDATE データフォーマット SET uid = NULL"));
    EXPECT_EQ(fromFolders().end, IntakeEnd::Stopped);
    sql(ctx.master, QStringLiteral("DELETE FROM データフォーマット"));
    EXPECT_EQ(fromFolders().end, IntakeEnd::Stopped);
    EXPECT_EQ(dialogs.messages, (QStringList{format, format}));

    sql(ctx.master, QStringLiteral("INSERT INTO データフォーマット (ymd, gno, kamoku, uid) VALUES (1, 2, 3, 4)"));
    sql(ctx.master, QStringLiteral("DELETE FROM Periodlist"));
    dialogs.messages.clear();
    EXPECT_EQ(fromFolders().end, IntakeEnd::Stopped);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Periodlistがありません")});
    EXPECT_EQ(rawCount(), 0);
    EXPECT_EQ(fileBytes(terminals() + u'/' + kReaderFile), readerFile(kTwoTouches));
}

TEST_P(ReaderIntakeTest, EachLineGetsItsPeriodFromTheEndTimesAndItsSubjectFromTheLineOrTheTimetable)
{
    // ymd 1, gno 3, no subject in the lines.
    sql(ctx.master, QStringLiteral("UPDATE データフォーマット SET ymd = 1, gno = 3, kamoku = 0"));
    writeFile(terminals() + u'/' + kReaderFile,
              readerFile({QStringLiteral("20260615085512,KA,C01"),  // period 1 (ends 09:40), Monday's MA
                          QStringLiteral("20260615094500,KA,C02"),  // between periods: the later one, EN
                          QStringLiteral("20260615105000,KA,C03"),  // period 3, whose timetable holds 0
                          QStringLiteral("20260615115000,KA,C04"),  // period 4, empty timetable column
                          QStringLiteral("20260615235959,KA,C05"),  // after the last period: period 0
                          QStringLiteral("20260616085000,KA,C06")})); // Tuesday: no timetable row
    setReaderSettings(QString(), QString(), QString(), terminals());

    EXPECT_EQ(fromFolders().end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), (QStringList{QStringLiteral("C01|26/06/15|1|MA|08:55:12||2|遅刻"),
                                      QStringLiteral("C02|26/06/15|2|EN|09:45:00||1|"),
                                      QStringLiteral("C03|26/06/15|3|0|10:50:00||1|"),
                                      QStringLiteral("C04|26/06/15|4||11:50:00||1|"),
                                      QStringLiteral("C05|26/06/15|0||23:59:59|||"),
                                      QStringLiteral("C06|26/06/16|1||08:50:00||1|")}));
}

TEST_P(ReaderIntakeTest, LinesThatCannotBeRecordedAreSkippedCountedAndKeptAsRead)
{
    const QByteArray undecodable("20260615084700,1007,KA,\x81\r\n", 26);
    const QByteArray content = readerFile({QStringLiteral("20260615084500,1001,KA,U1"),
                                           QStringLiteral("20261315084500,1002,KA,U2"), // month 13
                                           QStringLiteral("2026061508,1003,KA,U3"),     // no time
                                           QStringLiteral("20260615084500,,KA,U4"),     // no card: passed over
                                           QStringLiteral("20260615084500,1005")})      // no subject field
                               + undecodable;
    writeFile(terminals() + u'/' + kReaderFile, content);
    setReaderSettings(QString(), QString(), QString(), terminals());

    const rollgate::IntakeResult result = fromFolders();

    EXPECT_EQ(result.end, IntakeEnd::Finished);
    EXPECT_EQ(result.recorded, 1);
    EXPECT_EQ(result.rejected, 4);
    EXPECT_EQ(rawRows(), QStringList{QStringLiteral("1001|26/06/15|1|KA|08:45:00||1|")});
    EXPECT_EQ(fileBytes(terminals() + u'/' + kReaderFile), QByteArray());
    const QString rejectedFile = programFile(QStringLiteral("出席データ_取込不可.txt"));
    EXPECT_EQ(fileBytes(rejectedFile), readerFile({QStringLiteral("20261315084500,1002,KA,U2"),
                                                   QStringLiteral("2026061508,1003,KA,U3"),
                                                   QStringLiteral("20260615084500,1005")})
                                           + undecodable);
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("取り込めない行が4行ありました。\n%1 に保存しました。").arg(rejectedFile)});
}

TEST_P(ReaderIntakeTest, TheFolderIntakeReadsAndEmptiesEveryTouchFileBelowTheDataFolder)
{
    const QString root = terminals();
    writeFile(root + u'/' + kReaderFile, readerFile({kTwoTouches.at(0)}));
    writeFile(root + QStringLiteral("/t1/") + kReaderFile, readerFile({kTwoTouches.at(1)}));
    writeFile(root + QStringLiteral("/t1/inner/") + kReaderFile,
              readerFile({QStringLiteral("20260615094000,1001,KA,U1")})); // the same card leaves at 09:40
    writeFile(root + QStringLiteral("/t2/") + kReaderFile, QByteArray());
    writeFile(root + QStringLiteral("/t2/kamoku.txt"), "KA-x\r\n");
    setReaderSettings(QString(), QString(), QString(), root);
    QFile::remove(programFile(kReaderFile));

    const rollgate::IntakeResult result = fromFolders();

    EXPECT_EQ(result.end, IntakeEnd::Finished);
    EXPECT_EQ(result.files, 3);
    EXPECT_EQ(rawRows(), (QStringList{QStringLiteral("1001|26/06/15|1|KA|08:45:00|09:40:00|3|早退"), kTwoRows.at(1)}));
    for (const QString& path : {root + u'/' + kReaderFile, root + QStringLiteral("/t1/") + kReaderFile,
                                root + QStringLiteral("/t1/inner/") + kReaderFile})
        EXPECT_EQ(fileBytes(path), QByteArray()) << path.toStdString();
    EXPECT_EQ(fileBytes(root + QStringLiteral("/t2/kamoku.txt")), QByteArray("KA-x\r\n"));
    EXPECT_TRUE(QFileInfo::exists(programFile(kReaderFile))); // the work file is made when missing
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

TEST_P(ReaderIntakeTest, AMissingOrEmptyDataFolderIsTold)
{
    for (const QString& dataFolder : {QString(), folder.filePath(QStringLiteral("no-such-folder")), terminals()}) {
        SCOPED_TRACE(dataFolder.toStdString());
        QDir().mkpath(terminals()); // exists, but holds no touch file
        dialogs.messages.clear();
        setReaderSettings(QString(), QString(), QString(), dataFolder);
        EXPECT_EQ(fromFolders().end, IntakeEnd::Stopped);
        EXPECT_EQ(dialogs.messages, QStringList{kCheckSettings});
    }
}

TEST_P(ReaderIntakeTest, AFailingFolderFileIsLeftWholeWhileTheFilesBeforeItStayTaken)
{
    const QString root = terminals();
    writeFile(root + QStringLiteral("/a/") + kReaderFile, readerFile({kTwoTouches.at(0)}));
    const QByteArray second = readerFile({kTwoTouches.at(1), QStringLiteral("20260615084600,1003,KA,U3")});
    writeFile(root + QStringLiteral("/a/b/") + kReaderFile, second);
    setReaderSettings(QString(), QString(), QString(), root);
    failOnRawInsert(QStringLiteral("1003"));

    EXPECT_EQ(fromFolders().end, IntakeEnd::Stopped);
    EXPECT_EQ(rawRows(), QStringList{kTwoRows.at(0)});
    EXPECT_EQ(fileBytes(root + QStringLiteral("/a/") + kReaderFile), QByteArray());
    EXPECT_EQ(fileBytes(root + QStringLiteral("/a/b/") + kReaderFile), second);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("出席データを取り込めませんでした。\n%1")
                                                .arg(root + QStringLiteral("/a/b/") + kReaderFile)});
}

TEST_P(ReaderIntakeTest, TheFetchedWorkFileInsideTheDataFolderIsNotTakenTwice)
{
    // The data folder is the program folder's parent, so the search meets the intake's own work file.
    const QString root = QFileInfo(platform::programFolder()).absolutePath();
    writeFile(programFile(kReaderFile), readerFile({kTwoTouches.at(1)}));
    writeFile(root + QStringLiteral("/t1/") + kReaderFile, readerFile({kTwoTouches.at(0)}));
    setReaderSettings(QString(), QString(), QString(), root);

    EXPECT_EQ(fromFolders().end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), QStringList{kTwoRows.at(0)});
    EXPECT_EQ(fileBytes(programFile(kReaderFile)), readerFile({kTwoTouches.at(1)}));
}

VELMORA_ON_BOTH_ENGINES(ReaderIntakeTest);
