/*
 * Exercises ImportReaderTouches from start to finish, both against a local FTP test server
 * (machine "1") and over folders of touch files (machine "usb"), checking the rows it records,
 * what is left on or deleted from the reader, the local work and side files, and the messages
 * shown. Each test arranges files through FtpTestServer or writeFile, sets reader settings through
 * the fixture, runs one or more intakes with the fixture's state and a RecordingIntakeProgress,
 * then compares rawRows(), server files and dialogs.messages. Failures are injected through server
 * modes, WatchedService flags, database triggers and locks. Tests that run several intakes clear
 * 取込済み読取ファイル whenever a repeated file must count as new.
 */
#include "IntakeFixture.h"
#include "IntakeNames.h"
#include "HeldDatabase.h"
#include "common/DatabaseLocations.h"
#include "common/PeriodTimesLoader.h"
#include "platform/ProgramStarter.h"
#include "platform/Values.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <algorithm>
#include "routines/LessonAuthentication.h"

using rollgate::IntakeEnd;
using rollgate::ImportReaderTouches;

namespace {

// Message texts compared with dialogs.messages; on an FTP failure the shown message is kNetwork, a
// newline, then the specific reason.
const QString kNetwork = QStringLiteral("ネットワークを確認してください");
const QString kCheckSettings = QStringLiteral("初期設定を確認してください");
// The name the touch file carries on the reader once the intake has taken it; a file left behind
// after a failure is found under this name.
const QString kTaken = QStringLiteral("出席データ_取込中.txt");
// Appended after the network reason when the lines were stored but the deletion on the reader
// failed.
const QString kStoredNotDeleted = QStringLiteral(
    "読取装置の出席データを削除できませんでした。読み取ったデータは保存済みで、次の取込で重ねて記録されることはありません。");

// Monday 2026/06/15: one card on time for KA (subject in the line), one late without subject (the timetable
// gives MA).
const QStringList kTwoTouches = {QStringLiteral("20260615084500,1001,KA,U1"),
                                 QStringLiteral("20260615085512,1002,,U2")};
// What rawRows() prints for kTwoTouches, fields joined by '|': the stamp 20260615084500 becomes
// date 26/06/15 and time 08:45:00 in period 1. The second row takes MA from the timetable and
// carries a different trailing number and mark.
const QStringList kTwoRows = {QStringLiteral("1001|26/06/15|1|KA|08:45:00||1|"),
                              QStringLiteral("1002|26/06/15|1|MA|08:55:12||2|遅刻")};

// Creates any missing parent folders and truncates, so a test can overwrite a file it wrote
// earlier. ASSERT_TRUE in a void function only returns from this helper, so a failed open is
// reported and the write is skipped.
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
    // Wraps the FTP service the other tests build, so every call except the overridden behaviour
    // reaches the test server.
    explicit WatchedService(int port) : m_real(testReaderService(port)) {}
    QList<QByteArray> list(const rollgate::ReaderAddress& reader) override { return m_real->list(reader); }
    // The hook runs after the real download has returned, so anything it writes to the server
    // lands after that download's content was read. The count is passed so a case can pick which
    // download to follow.
    QByteArray download(const rollgate::ReaderAddress& reader, const QByteArray& name) override
    {
        QByteArray content = m_real->download(reader, name);
        ++downloads;
        if (afterDownload)
            afterDownload(downloads);
        return content;
    }
    // Throws the Transfer kind before the real call, so nothing is removed and the intake reports
    // it like a connection dropped mid-transfer, as the tests' expected messages show.
    void remove(const rollgate::ReaderAddress& reader, const QByteArray& name) override
    {
        if (failRemove)
            throw platform::FtpError(platform::FtpError::Kind::Transfer, QStringLiteral("connection lost"));
        m_real->remove(reader, name);
    }
    // The short-circuit means a refused rename is never sent to the server and the intake simply
    // sees false.
    bool rename(const rollgate::ReaderAddress& reader, const QByteArray& from, const QByteArray& to) override
    {
        return !refuseRename && m_real->rename(reader, from, to);
    }
    std::function<void(int)> afterDownload;
    int downloads = 0;
    bool failRemove = false;
    bool refuseRename = false; // as a reader that refuses RNFR now and then

private:
    std::unique_ptr<rollgate::FtpReaderFileService> m_real;
};

// No-op progress for AuthenticateLesson, which the tests call only to mark a lesson authenticated
// between intakes.
class SilentProgress : public rollgate::AuthenticationProgress {
public:
    void begin() override {}
    void show(int) override {}
    void reset() override {}
};

} // namespace

class ReaderIntakeTest : public IntakeTest {
protected:
    // The early return matters because setTimetable writes to the fixture's database, which is
    // unusable once the base SetUp skipped or failed.
    void SetUp() override
    {
        IntakeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The six entries fill periods 1 to 6 of the timetable row the tests call Monday: MA, EN,
        // a literal "0", then three empty columns, which is what the period test at the end reads
        // back.
        setTimetable(2, {QStringLiteral("MA"), QStringLiteral("EN"), QStringLiteral("0"), QString(), QString(), QString()});
    }

    // The FTP intake of machine 1 at 127.0.0 against the server.
    rollgate::IntakeResult fetch(FtpTestServer& server, const QString& dir = QString(), const QString& login = {})
    {
        // A null login means the server's own login; a test passes an explicit string to try wrong
        // credentials. An empty dir makes the intake use the login folder.
        setReaderSettings(QStringLiteral("127.0.0"), login.isNull() ? server.login() : login, dir, QString());
        auto service = testReaderService(server.port());
        return ImportReaderTouches(state, QStringLiteral("1"), *service, progress);
    }
    rollgate::IntakeResult fromFolders()
    {
        // Folder intake uses machine "usb"; the service is pointed at a free port on which no
        // server is started.
        auto service = testReaderService(freeLocalPort());
        return ImportReaderTouches(state, QStringLiteral("usb"), *service, progress);
    }
    QString terminals() const { return folder.filePath(QStringLiteral("terminals")); }

    // Records status texts and keep-alive calls so tests can check what the window showed and that
    // it kept repainting.
    RecordingIntakeProgress progress;
};

TEST_P(ReaderIntakeTest, AReaderFileIsFetchedRecordedAndDeletedAndNothingElseIsTouched)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QByteArray content = readerFile(kTwoTouches);
    // The touch file goes in the login folder, next to two other files that must survive the
    // intake.
    server.putFile(kReaderFile, content);
    // The system writes kamoku.txt beside the touch file; it must be neither read nor deleted.
    server.putFile(QStringLiteral("kamoku.txt"), readerFile({QStringLiteral("20260615090000,9999,XX,U9")}));
    server.putFile(QStringLiteral("a.txt"), "x");
    setReaderSettings(QStringLiteral("127.0.0"), server.login(), QString(), QString());
    WatchedService service(server.port());

    // Goes through WatchedService without hooks or flags, so it behaves like the plain FTP
    // service.
    const rollgate::IntakeResult result = ImportReaderTouches(state, QStringLiteral("1"), service, progress);

    EXPECT_EQ(result.end, IntakeEnd::Finished);
    EXPECT_EQ(result.recorded, 2);
    EXPECT_EQ(rawRows(), kTwoRows);
    EXPECT_FALSE(server.hasFile(kReaderFile));
    EXPECT_TRUE(server.hasFile(QStringLiteral("kamoku.txt")));
    EXPECT_TRUE(server.hasFile(QStringLiteral("a.txt")));
    // The intake keeps a local work copy of what it fetched, byte for byte, in the data folder.
    EXPECT_EQ(fileBytes(dataFile(kReaderFile)), content); // the local copy of the fetched file
    // Only the waiting text is set; on success it is not cleared, unlike the stopped case below
    // where an empty status follows.
    EXPECT_EQ(progress.statuses, QStringList{kWaiting});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

TEST_P(ReaderIntakeTest, TheReaderFolderIsTakenFromDirAndTheLoginFolderWhenDirIsEmpty)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // The same file name is in two places: the folder named by dir and the login folder, each
    // holding one touch.
    const QString inFolder = QStringLiteral("term/データ/") + kReaderFile;
    server.putFile(inFolder, readerFile({kTwoTouches.at(0)}));
    server.putFile(kReaderFile, readerFile({kTwoTouches.at(1)}));

    // With dir set, only the file in that folder is taken, so the login folder's file stays.
    EXPECT_EQ(fetch(server, QStringLiteral("term/データ")).end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), QStringList{kTwoRows.at(0)});
    EXPECT_FALSE(server.hasFile(inFolder));
    EXPECT_TRUE(server.hasFile(kReaderFile));

    // With dir empty the login folder's file is taken, adding the second row.
    EXPECT_EQ(fetch(server, QString()).end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), kTwoRows);
    EXPECT_FALSE(server.hasFile(kReaderFile));
}

TEST_P(ReaderIntakeTest, AnEmptyReaderFileIsKeptAndTold)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // An empty file counts as no data: the intake stops and leaves the file on the reader rather
    // than deleting it.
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
    // Neither kamoku.txt nor the upper-case .TXT variant is taken as the touch file, so the match
    // on the name is exact.
    server.putFile(QStringLiteral("出席データ.TXT"), readerFile({kTwoTouches.at(0)}));

    EXPECT_EQ(fetch(server).end, IntakeEnd::Stopped);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("出席データがありません")});
    EXPECT_EQ(rawCount(), 0);
    EXPECT_TRUE(server.hasFile(QStringLiteral("kamoku.txt")));
}

TEST_P(ReaderIntakeTest, AFailedExchangeKeepsTheFileRecordsNothingAndSaysWhy)
{
    struct Case {
        const char* name;
        FtpTestServer::Mode mode;
        bool wrongPassword;
        QString reason;
    };
    // Three ways the exchange can fail before anything is stored, each with the reason expected
    // after kNetwork.
    for (const Case& c : {Case{"wrong password", FtpTestServer::Mode::Normal, true,
                               QStringLiteral("読取装置がログインを受け付けませんでした（ユーザー名とパスワードを確認してください）")},
                          Case{"dropped during download", FtpTestServer::Mode::DropDuringRetr, false,
                               QStringLiteral("読取装置との通信が途中で切れました")},
                          Case{"stalled during download", FtpTestServer::Mode::StallDuringRetr, false,
                               QStringLiteral("読取装置が応答しません")}}) {
        SCOPED_TRACE(c.name);
        // Cleared per case because dialogs and progress belong to the fixture and are shared
        // across loop iterations.
        dialogs.messages.clear();
        FtpTestServer server(c.mode);
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("20260615084500,%1,KA,U").arg(1000 + i);
        const QByteArray content = readerFile(lines);
        server.putFile(kReaderFile, content);

        // Same user with a wrong password, so the server refuses the login rather than the
        // connection.
        const QString login = c.wrongPassword ? server.user() + QStringLiteral(":NotTheSecret") : server.login();
        EXPECT_EQ(fetch(server, QString(), login).end, IntakeEnd::Stopped);

        // The file is still on the reader under its own name with its content unchanged.
        EXPECT_EQ(server.fileContent(kReaderFile), content);
        EXPECT_EQ(rawCount(), 0);
        EXPECT_EQ(dialogs.messages, QStringList{kNetwork + u'\n' + c.reason});
        EXPECT_EQ(progress.statuses.last(), kWaiting); // the waiting text stays
    }
}

TEST_P(ReaderIntakeTest, AReaderThatNeverAnswersIsToldApartFromARefusedLogin)
{
    // A server that never answers; the message must be the no-answer reason, not the refused-login
    // one.
    SilentServer silent;
    setReaderSettings(QStringLiteral("127.0.0"), QStringLiteral("reader:secret"), QString(), QString());
    auto service = testReaderService(silent.port());
    EXPECT_EQ(ImportReaderTouches(state, QStringLiteral("1"), *service, progress).end, IntakeEnd::Stopped);
    EXPECT_EQ(dialogs.messages, QStringList{kNetwork + QStringLiteral("\n読取装置が応答しません")});
    // More than one keep-alive shows the wait was broken into steps that let the window repaint.
    EXPECT_GT(progress.keepAlives, 1); // the window kept repainting while it waited
}

TEST_P(ReaderIntakeTest, AFailureWhileRecordingLeavesTheReaderFileAndTheTablesAsTheyWere)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QByteArray content = readerFile(kTwoTouches + QStringList{QStringLiteral("20260615084600,1003,KA,U3")});
    server.putFile(kReaderFile, content);
    // The insert of card 1003's row fails, after 1001 and 1002 were inserted in the same intake.
    failOnRawInsert(QStringLiteral("1003"));

    EXPECT_EQ(fetch(server).end, IntakeEnd::Stopped);
    EXPECT_EQ(rawCount(), 0); // the two lines before the failing one are not kept either
    // The file was renamed to kTaken before the failure and is left there, unchanged, for the next
    // intake.
    EXPECT_EQ(server.fileContent(kTaken), content);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).startsWith(kNetwork + QStringLiteral("\nデータベースエラー")))
        << dialogs.messages.at(0).toStdString();
}

TEST_P(ReaderIntakeTest, AFileReadAgainAfterAFailedDeletionDoesNotBringBackAnAuthenticatedLesson)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(kReaderFile, readerFile(kTwoTouches));
    WatchedService service(server.port());
    // Removal fails, so the file stays on the reader under kTaken after its lines are stored.
    service.failRemove = true;
    setReaderSettings(QStringLiteral("127.0.0"), server.login(), QString(), QString());

    // Stored first: the failed deletion loses nothing and is told as such.
    EXPECT_EQ(ImportReaderTouches(state, QStringLiteral("1"), service, progress).end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), kTwoRows);
    EXPECT_EQ(dialogs.messages,
              QStringList{kNetwork + QStringLiteral("\n読取装置との通信が途中で切れました\n") + kStoredNotDeleted});

    addSubject(QStringLiteral("KA"), QStringLiteral("化学"));
    SilentProgress quiet;
    const rollgate::LessonKey lesson{QStringLiteral("26/06/15"), 1, QStringLiteral("KA")};
    // Authenticating lesson 26/06/15, period 1, KA consumes card 1001's raw row, which is why the
    // later rawRows() no longer list it.
    ASSERT_EQ(rollgate::AuthenticateLesson(ctx, lesson, lesson, quiet), rollgate::AuthenticationOutcome::Completed);
    const int authenticated = count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ"));

    // The reader appended a touch meanwhile; the file is read again and only that touch is new.
    server.putFile(kTaken, server.fileContent(kTaken) + readerFile({QStringLiteral("20260615084700,1003,KA,U3")}));
    service.failRemove = false;
    dialogs.messages.clear();
    EXPECT_EQ(ImportReaderTouches(state, QStringLiteral("1"), service, progress).end, IntakeEnd::Finished);
    // 1001's line is read again but not recorded a second time, so its lesson is not brought back;
    // 1002 (MA) was never authenticated and stays, and only 1003 is added.
    EXPECT_EQ(rawRows(), (QStringList{QStringLiteral("1002|26/06/15|1|MA|08:55:12||2|遅刻"),
                                      QStringLiteral("1003|26/06/15|1|KA|08:47:00||1|")}));
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), authenticated);
    // After the second intake nothing is left on the reader.
    EXPECT_EQ(server.rawNames(), QList<QByteArray>{});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

// A reader that refused the rename has its file stored under its own name; when the deletion then fails,
// the next intake renames the file. What was stored is known by the reader and the content, so a lesson
// authenticated in between does not come back, round after round.
TEST_P(ReaderIntakeTest, AFileStoredUnderItsOwnNameIsKnownAfterTheNextIntakeRenamesIt)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    WatchedService service(server.port());
    setReaderSettings(QStringLiteral("127.0.0"), server.login(), QString(), QString());
    addSubject(QStringLiteral("KA"), QStringLiteral("化学"));
    SilentProgress quiet;
    // The same count query runs before and after each second intake to show that the authenticated
    // lesson stays as it was.
    auto authenticated = [&] { return count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")); };

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Periods 1, 2, 3 (ending 09:40, 10:40, 11:40) in turn, one lesson a round: hh:45, hh:46, hh:47.
        const QString hour = QStringLiteral("%1").arg(7 + round, 2, 10, QLatin1Char('0'));
        auto line = [&](int minute, const char* card) {
            return QStringLiteral("20260615") + hour + QString::number(minute) + QStringLiteral("0") + QString::number(round)
                   + u',' + QLatin1String(card) + QStringLiteral(",KA,U");
        };
        const QByteArray stored = readerFile({line(45, "1001"), line(46, "1002")});
        server.putFile(kReaderFile, stored);
        // Rename refused and removal failing: the file is stored under its own name and stays
        // there.
        service.refuseRename = true;
        service.failRemove = true;
        dialogs.messages.clear();
        ASSERT_EQ(ImportReaderTouches(state, QStringLiteral("1"), service, progress).end, IntakeEnd::Finished);
        EXPECT_EQ(dialogs.messages,
                  QStringList{kNetwork + QStringLiteral("\n読取装置との通信が途中で切れました\n") + kStoredNotDeleted});
        // Both lines of this round are recorded before the lesson is authenticated.
        ASSERT_EQ(rawCount(), 2);

        const rollgate::LessonKey lesson{QStringLiteral("26/06/15"), round, QStringLiteral("KA")};
        // Authenticates this round's period, consuming its two raw rows.
        ASSERT_EQ(rollgate::AuthenticateLesson(ctx, lesson, lesson, quiet), rollgate::AuthenticationOutcome::Completed);
        const int before = authenticated();

        // The reader took one more touch; this time the rename goes through.
        server.putFile(kReaderFile, stored + readerFile({line(47, "1003")}));
        service.refuseRename = false;
        service.failRemove = false;
        dialogs.messages.clear();
        ASSERT_EQ(ImportReaderTouches(state, QStringLiteral("1"), service, progress).end, IntakeEnd::Finished);
        // Only 1003 is new: for round 2 the expected row is "1003|26/06/15|2|KA|09:47:02||1|".
        EXPECT_EQ(rawRows(), QStringList{QStringLiteral("1003|26/06/15|") + QString::number(round) + QStringLiteral("|KA|")
                                             + hour + QStringLiteral(":47:0") + QString::number(round) + QStringLiteral("||1|")});
        EXPECT_EQ(authenticated(), before);
        EXPECT_EQ(server.rawNames(), QList<QByteArray>{});
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
        // Clears raw rows so the next round starts from none; the stored-file record is kept, so
        // all rounds share it.
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
    }
}

TEST_P(ReaderIntakeTest, AFailedCommitLeavesTheLinesOnTheReaderAndRejectedLinesAreWrittenOnceAfterTheCommit)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // The third line has month 13 and is rejected; the first two are valid.
    const QByteArray content = readerFile(kTwoTouches + QStringList{QStringLiteral("20261315084500,1009,KA,U9")});
    server.putFile(kReaderFile, content);
    // The fixture's trigger makes the commit fail once 1002's row is inserted; its name is
    // fail_commit, dropped below.
    failAtCommitAfterRawInsert(QStringLiteral("1002"));
    const QString rejected = dataFile(QStringLiteral("出席データ_取込不可.txt"));
    QFile::remove(rejected);

    EXPECT_EQ(fetch(server).end, IntakeEnd::Stopped);
    EXPECT_EQ(rawCount(), 0);
    EXPECT_EQ(server.fileContent(kTaken), content);
    // Rejected lines are not written when the commit fails; otherwise the retry would write them
    // twice.
    EXPECT_FALSE(QFileInfo::exists(rejected));

    // PostgreSQL drops a trigger by table, SQLite by name only.
    sql(ctx.attendance, engine() == platform::Engine::PostgreSQL ? QStringLiteral("DROP TRIGGER fail_commit ON 出席データ")
                                                                 : QStringLiteral("DROP TRIGGER fail_commit"));
    dialogs.messages.clear();
    // The retry reads the file left under kTaken and commits; the rejected file then holds the bad
    // line exactly once.
    EXPECT_EQ(fetch(server).end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), kTwoRows);
    EXPECT_EQ(server.rawNames(), QList<QByteArray>{});
    EXPECT_EQ(fileBytes(rejected), readerFile({QStringLiteral("20261315084500,1009,KA,U9")}));
}

TEST_P(ReaderIntakeTest, AWorkCopyThatMayHoldUnstoredLinesIsSetAsideNotReplaced)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(kReaderFile, readerFile({kTwoTouches.at(0)}));
    const QByteArray unstored = readerFile({kTwoTouches.at(1)});
    // A local work copy holding a touch that was never stored.
    writeFile(dataFile(kReaderFile), unstored);

    EXPECT_EQ(fetch(server).end, IntakeEnd::Finished);
    // The name ends in the clock's time; the later Clock::set to 09:30 yields 20260615093000 in
    // the same way.
    const QString aside = dataFile(QStringLiteral("出席データ_未保存_20260615090000.txt"));
    EXPECT_EQ(fileBytes(aside), unstored);
    // After setting the old copy aside, the work copy holds the newly fetched file.
    EXPECT_EQ(fileBytes(dataFile(kReaderFile)), readerFile({kTwoTouches.at(0)}));
    EXPECT_EQ(dialogs.messages, QStringList{kSetAside.arg(aside)});

    // A work copy whose lines are stored is simply replaced.
    dialogs.messages.clear();
    // The work copy now holds touch 0, which was stored, so fetching touch 1 replaces it without a
    // message.
    server.putFile(kReaderFile, unstored);
    EXPECT_EQ(fetch(server).end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), kTwoRows);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();

    // One whose start is stored (the reader's file grew before a store that never finished) keeps only the
    // lines after it.
    const QString later = QStringLiteral("20260615091500,1003,KA,U3");
    // Work copy = stored touch 1 plus an unstored later line; only that later line must be set
    // aside.
    writeFile(dataFile(kReaderFile), unstored + readerFile({later}));
    platform::Clock::set(QDateTime(QDate(2026, 6, 15), QTime(9, 30, 0)));
    server.putFile(kReaderFile, readerFile({later}));
    EXPECT_EQ(fetch(server).end, IntakeEnd::Finished);
    const QString tail = dataFile(QStringLiteral("出席データ_未保存_20260615093000.txt"));
    EXPECT_EQ(fileBytes(tail), readerFile({later}));
    EXPECT_EQ(dialogs.messages, QStringList{kSetAside.arg(tail)});
}

// The lines kept aside are the school's: they are in the data folder, and a program folder built afresh
// (its connection files written again) goes on with them.
TEST_P(ReaderIntakeTest, TheLinesKeptAsideOutliveAProgramFolderBuiltAfresh)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QString bad = QStringLiteral("20261315084500,1009,KA,U9");
    server.putFile(kReaderFile, readerFile({kTwoTouches.at(0), bad}));
    // Not stored, so the intake sets it aside; the bad line goes to the rejected file.
    writeFile(dataFile(kReaderFile), readerFile({kTwoTouches.at(1)})); // not stored: set aside
    EXPECT_EQ(fetch(server).end, IntakeEnd::Finished);
    const QString aside = dataFile(QStringLiteral("出席データ_未保存_20260615090000.txt"));
    const QString rejected = dataFile(QStringLiteral("出席データ_取込不可.txt"));
    ASSERT_TRUE(QFileInfo::exists(aside));
    ASSERT_TRUE(QFileInfo::exists(rejected));

    // Removes and rebuilds the program folder, writing only the two connection files in CP932, as
    // a fresh install would.
    const QString programFolder = platform::programFolder();
    ASSERT_TRUE(QDir(programFolder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(programFolder));
    platform::writeTextFile(programFolder + "/netdir.txt", {ctx.masterConnectionString}, platform::TextEncoding::Cp932);
    platform::writeTextFile(programFolder + "/netdirD.txt", {ctx.attendanceConnectionString},
                            platform::TextEncoding::Cp932);
    server.putFile(kReaderFile, readerFile({bad}));
    // A second run after the rebuild still uses the same data folder files: the aside file is
    // untouched and the rejected file gains a second copy of the bad line.
    EXPECT_EQ(fetch(server).end, IntakeEnd::Finished);
    EXPECT_EQ(fileBytes(aside), readerFile({kTwoTouches.at(1)}));
    EXPECT_EQ(fileBytes(rejected), readerFile({bad, bad}));
}

TEST_P(ReaderIntakeTest, ATouchTheReaderWritesDuringTheIntakeIsNeitherLostNorDoubled)
{
    struct Case {
        const char* name;
        FtpTestServer::Mode mode;
        // With rename, the intake downloads more than once, so the hook at download 2 fires after
        // the file was already renamed and the new touch lands in a fresh kReaderFile.
        int appendAfterDownload; // the reader writes right after this download
        bool leftForNextIntake;  // the touch lands in a new touch file (the old one was renamed)
    };
    for (const Case& c : {Case{"reader with rename", FtpTestServer::Mode::Normal, 2, true},
                          Case{"reader without rename", FtpTestServer::Mode::NoRename, 1, false}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty tables so the shared file content is not known as stored
        // from the previous case.
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
        sql(ctx.attendance, QStringLiteral("DELETE FROM 取込済み読取ファイル"));
        FtpTestServer server(c.mode);
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        server.putFile(kReaderFile, readerFile({kTwoTouches.at(0)}));
        WatchedService service(server.port());
        // Appends touch 1 to the reader file on the server right after the chosen download, as a
        // reader writing meanwhile.
        service.afterDownload = [&](int downloads) {
            if (downloads == c.appendAfterDownload)
                server.putFile(kReaderFile, server.fileContent(kReaderFile) + readerFile({kTwoTouches.at(1)}));
        };
        setReaderSettings(QStringLiteral("127.0.0"), server.login(), QString(), QString());

        EXPECT_EQ(ImportReaderTouches(state, QStringLiteral("1"), service, progress).end, IntakeEnd::Finished);
        if (c.leftForNextIntake) {
            EXPECT_EQ(rawRows(), QStringList{kTwoRows.at(0)});
            EXPECT_EQ(server.fileContent(kReaderFile), readerFile({kTwoTouches.at(1)}));
            // Drops the hook so the follow-up intake just takes the new file.
            service.afterDownload = nullptr;
            EXPECT_EQ(ImportReaderTouches(state, QStringLiteral("1"), service, progress).end, IntakeEnd::Finished);
        }
        EXPECT_EQ(rawRows(), kTwoRows); // each touch once
        EXPECT_EQ(server.rawNames(), QList<QByteArray>{});
    }
}

TEST_P(ReaderIntakeTest, AReaderThatNamesItsFileInCp932IsReadAndDeletedByItsOwnName)
{
    // RawNames mode keeps file names as raw bytes, so the touch file is stored under its
    // CP932-encoded name.
    FtpTestServer server(FtpTestServer::Mode::RawNames);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putRawNamedFile(*platform::encodeCp932(kReaderFile), readerFile(kTwoTouches));
    server.putRawNamedFile("kamoku.txt", "KA-x\r\n");

    EXPECT_EQ(fetch(server).end, IntakeEnd::Finished);
    EXPECT_EQ(rawRows(), kTwoRows);
    EXPECT_EQ(server.rawNames(), QList<QByteArray>{"kamoku.txt"}); // renamed in CP932 too, then deleted
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

TEST_P(ReaderIntakeTest, AServerThatDeletesAndThenLosesTheReplyOrGoesAwayLosesAndDoublesNothing)
{
    // In both modes the server deletes the file but the intake never gets a success reply.
    for (const auto mode : {FtpTestServer::Mode::DeleteWithoutReply, FtpTestServer::Mode::GoneAfterDelete}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // A fresh start: the same file again would be known as stored.
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
        sql(ctx.attendance, QStringLiteral("DELETE FROM 取込済み読取ファイル"));
        QFile::remove(dataFile(kReaderFile));
        dialogs.messages.clear();
        FtpTestServer server(mode);
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        server.putFile(kReaderFile, readerFile(kTwoTouches));

        // The rows are committed before the delete, so the lost reply does not undo them.
        EXPECT_EQ(fetch(server).end, IntakeEnd::Finished);
        EXPECT_EQ(rawRows(), kTwoRows) << dialogs.messages.join(u'\n').toStdString();
        EXPECT_EQ(server.rawNames(), QList<QByteArray>{});
        // A lost reply is reported as a failed deletion; a server that went away after deleting
        // gives no message.
        if (mode == FtpTestServer::Mode::DeleteWithoutReply) {
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(dialogs.messages.at(0).startsWith(kNetwork + u'\n'));
            EXPECT_TRUE(dialogs.messages.at(0).endsWith(kStoredNotDeleted));
        } else {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
        }
    }
}

TEST_P(ReaderIntakeTest, TheMachineNumberIsCheckedBeforeAnythingElse)
{
    // Refused entries: 255, letters, empty, and upper-case USB.
    for (const QString& entry : {QStringLiteral("255"), QStringLiteral("abc"), QString(), QStringLiteral("USB")}) {
        SCOPED_TRACE(entry.toStdString());
        dialogs.messages.clear();
        auto service = testReaderService(freeLocalPort());
        EXPECT_EQ(ImportReaderTouches(state, entry, *service, progress).end, IntakeEnd::BadMachineNumber);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("機種番号を正しく入力してください")});
    }
    // No status was ever set, so the check runs before any waiting text or network step.
    EXPECT_TRUE(progress.statuses.isEmpty());
    // Accepted entries include 254, 0 and lower-case usb; 254 and 255 pin the upper limit.
    for (const QString& entry : {QStringLiteral("254"), QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("usb")})
        EXPECT_TRUE(rollgate::isAcceptedMachineEntry(entry)) << entry.toStdString();
}

TEST_P(ReaderIntakeTest, AMissingOrBrokenReaderFormatOrPeriodTableStopsBeforeAnyFile)
{
    writeFile(terminals() + u'/' + kReaderFile, readerFile(kTwoTouches));
    setReaderSettings(QString(), QString(), QString(), terminals());
    const QString format = QStringLiteral("データフォーマットファイルが正しくありません");

    // A format row with a null uid and a missing format row both stop with the same message.
    sql(ctx.master, QStringLiteral("UPDATE データフォーマット SET uid = NULL"));
    EXPECT_EQ(fromFolders().end, IntakeEnd::Stopped);
    sql(ctx.master, QStringLiteral("DELETE FROM データフォーマット"));
    EXPECT_EQ(fromFolders().end, IntakeEnd::Stopped);
    EXPECT_EQ(dialogs.messages, (QStringList{format, format}));

    // Restores a format with stamp in field 1, card 2, subject 3, uid 4, matching the lines these
    // tests write, so the next failure is the missing period table.
    sql(ctx.master, QStringLiteral("INSERT INTO データフォーマット (ymd, gno, kamoku, uid) VALUES (1, 2, 3, 4)"));
    sql(ctx.master, QStringLiteral("DELETE FROM Periodlist"));
    dialogs.messages.clear();
    EXPECT_EQ(fromFolders().end, IntakeEnd::Stopped);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Periodlistがありません")});
    EXPECT_EQ(rawCount(), 0);
    // Stopping before any file leaves the touch file as written.
    EXPECT_EQ(fileBytes(terminals() + u'/' + kReaderFile), readerFile(kTwoTouches));
}

TEST_P(ReaderIntakeTest, EachLineGetsItsPeriodFromTheEndTimesAndItsSubjectFromTheLineOrTheTimetable)
{
    // ymd 1, gno 3, no subject in the lines.
    sql(ctx.master, QStringLiteral("UPDATE データフォーマット SET ymd = 1, gno = 3, kamoku = 0"));
    // With gno 3 the card is the third field and kamoku 0 means no field is read as subject, so
    // the "KA" in field 2 is ignored and each subject comes from the timetable.
    writeFile(terminals() + u'/' + kReaderFile,
              readerFile({QStringLiteral("20260615085512,KA,C01"),  // period 1 (ends 09:40), Monday's MA
                          QStringLiteral("20260615094500,KA,C02"),  // between periods: the later one, EN
                          QStringLiteral("20260615105000,KA,C03"),  // period 3, whose timetable holds 0
                          QStringLiteral("20260615115000,KA,C04"),  // period 4, empty timetable column
                          QStringLiteral("20260615235959,KA,C05"),  // after the last period: period 0
                          QStringLiteral("20260616085000,KA,C06")})); // Tuesday: no timetable row
    setReaderSettings(QString(), QString(), QString(), terminals());

    EXPECT_EQ(fromFolders().end, IntakeEnd::Finished);
    // C05 after the last period gets period 0 with empty trailing fields; C06 falls on a day with
    // no timetable row, so its subject is empty but it still gets period 1.
    EXPECT_EQ(rawRows(), (QStringList{QStringLiteral("C01|26/06/15|1|MA|08:55:12||2|遅刻"),
                                      QStringLiteral("C02|26/06/15|2|EN|09:45:00||1|"),
                                      QStringLiteral("C03|26/06/15|3|0|10:50:00||1|"),
                                      QStringLiteral("C04|26/06/15|4||11:50:00||1|"),
                                      QStringLiteral("C05|26/06/15|0||23:59:59|||"),
                                      QStringLiteral("C06|26/06/16|1||08:50:00||1|")}));
}

TEST_P(ReaderIntakeTest, LinesThatCannotBeRecordedAreSkippedCountedAndKeptAsRead)
{
    // Explicit size because the bytes are not a QString: a byte the reader's encoding can't
    // decode, then CR LF; 26 bytes.
    const QByteArray undecodable("20260615084700,1007,KA,\x81\r\n", 26);
    const QByteArray content = readerFile({QStringLiteral("20260615084500,1001,KA,U1"),
                                           QStringLiteral("20261315084500,1002,KA,U2"), // month 13
                                           QStringLiteral("2026061508,1003,KA,U3"),     // no time
                                           QStringLiteral("20260615084500,,KA,U4"),     // empty card
                                           QStringLiteral("20260615084500,1005"),       // no subject field
                                           QStringLiteral("20260615084500,10\x01""6,KA,U6"), // control character
                                           QStringLiteral("20260615084500,%1,KA,U7").arg(QString(256, u'9')), // too long
                                           QString()})                                  // a blank line: passed over
                               + QByteArray("20260615084500,10\x00" "8,KA,U8\r\n", 27)     // NUL
                               + undecodable;
    writeFile(terminals() + u'/' + kReaderFile, content);
    setReaderSettings(QString(), QString(), QString(), terminals());

    const rollgate::IntakeResult result = fromFolders();

    EXPECT_EQ(result.end, IntakeEnd::Finished);
    EXPECT_EQ(result.recorded, 1);
    // Eight bad lines; the blank line is neither recorded nor counted.
    EXPECT_EQ(result.rejected, 8);
    EXPECT_EQ(rawRows(), QStringList{QStringLiteral("1001|26/06/15|1|KA|08:45:00||1|")});
    // Folder intake empties the touch file rather than deleting it.
    EXPECT_EQ(fileBytes(terminals() + u'/' + kReaderFile), QByteArray());
    const QString rejectedFile = dataFile(QStringLiteral("出席データ_取込不可.txt"));
    // The rejected file holds the bad lines in their original order and bytes, including the NUL
    // and the undecodable byte.
    EXPECT_EQ(fileBytes(rejectedFile), readerFile({QStringLiteral("20261315084500,1002,KA,U2"),
                                                   QStringLiteral("2026061508,1003,KA,U3"),
                                                   QStringLiteral("20260615084500,,KA,U4"),
                                                   QStringLiteral("20260615084500,1005"),
                                                   QStringLiteral("20260615084500,10\x01""6,KA,U6"),
                                                   QStringLiteral("20260615084500,%1,KA,U7").arg(QString(256, u'9'))})
                                           + QByteArray("20260615084500,10\x00" "8,KA,U8\r\n", 27) + undecodable);
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("取り込めない行が8行ありました。\n%1 に保存しました。").arg(rejectedFile)});
}

// The whole stamp is checked: a line whose stamp is not 14 digits of a real date and time is kept as a bad
// line, not recorded under a date its first characters were never asked about.
TEST_P(ReaderIntakeTest, AStampThatIsNotFourteenDigitsOfARealDateAndTimeIsABadLine)
{
    // The fixture's list of stamps that fail the check, placed between two valid lines.
    const QStringList bad = badStampLines();
    writeFile(terminals() + u'/' + kReaderFile,
              readerFile(QStringList{QStringLiteral("20260615084500,1001,KA,U1")} + bad
                         + QStringList{QStringLiteral("20280229084500,1002,KA,U2")}));
    setReaderSettings(QString(), QString(), QString(), terminals());
    const QString rejectedFile = dataFile(QStringLiteral("出席データ_取込不可.txt"));
    // Removed first so the comparison sees only this run's rejected lines.
    QFile::remove(rejectedFile);

    const rollgate::IntakeResult result = fromFolders();

    EXPECT_EQ(result.end, IntakeEnd::Finished);
    EXPECT_EQ(result.rejected, bad.size());
    EXPECT_EQ(rawRows(), (QStringList{QStringLiteral("1001|26/06/15|1|KA|08:45:00||1|"),
                                      QStringLiteral("1002|28/02/29|1|KA|08:45:00||1|")}));
    EXPECT_EQ(fileBytes(rejectedFile), readerFile(bad));
}

TEST_P(ReaderIntakeTest, TheFolderIntakeReadsAndEmptiesEveryTouchFileBelowTheDataFolder)
{
    const QString root = terminals();
    writeFile(root + u'/' + kReaderFile, readerFile({kTwoTouches.at(0)}));
    writeFile(root + QStringLiteral("/t1/") + kReaderFile, readerFile({kTwoTouches.at(1)}));
    // A second touch of card 1001 in the same lesson; it is merged into the 08:45 row as the
    // second time, giving code 3 and a mark instead of a new row.
    writeFile(root + QStringLiteral("/t1/inner/") + kReaderFile,
              readerFile({QStringLiteral("20260615094000,1001,KA,U1")})); // the same card leaves at 09:40
    // An empty touch file, not counted in result.files, next to a kamoku.txt that must be left
    // alone.
    writeFile(root + QStringLiteral("/t2/") + kReaderFile, QByteArray());
    writeFile(root + QStringLiteral("/t2/kamoku.txt"), "KA-x\r\n");
    setReaderSettings(QString(), QString(), QString(), root);
    // Removes the work file so the test can show the intake creates it.
    QFile::remove(dataFile(kReaderFile));

    const rollgate::IntakeResult result = fromFolders();

    EXPECT_EQ(result.end, IntakeEnd::Finished);
    // Three files: the root one, t1 and t1/inner.
    EXPECT_EQ(result.files, 3);
    EXPECT_EQ(rawRows(), (QStringList{QStringLiteral("1001|26/06/15|1|KA|08:45:00|09:40:00|3|早退"), kTwoRows.at(1)}));
    for (const QString& path : {root + u'/' + kReaderFile, root + QStringLiteral("/t1/") + kReaderFile,
                                root + QStringLiteral("/t1/inner/") + kReaderFile})
        EXPECT_EQ(fileBytes(path), QByteArray()) << path.toStdString();
    EXPECT_EQ(fileBytes(root + QStringLiteral("/t2/kamoku.txt")), QByteArray("KA-x\r\n"));
    EXPECT_TRUE(QFileInfo::exists(dataFile(kReaderFile))); // the work file is made when missing
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

TEST_P(ReaderIntakeTest, AMissingOrEmptyDataFolderIsTold)
{
    // No folder set, a folder that does not exist, and an existing folder with no touch file all
    // give the same message.
    for (const QString& dataFolder : {QString(), folder.filePath(QStringLiteral("no-such-folder")), terminals()}) {
        SCOPED_TRACE(dataFolder.toStdString());
        // Recreated each time so the third case always has an existing but empty folder.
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
    // Two files in nested folders; the failing insert of 1003 hits the second one.
    writeFile(root + QStringLiteral("/a/") + kReaderFile, readerFile({kTwoTouches.at(0)}));
    const QByteArray second = readerFile({kTwoTouches.at(1), QStringLiteral("20260615084600,1003,KA,U3")});
    writeFile(root + QStringLiteral("/a/b/") + kReaderFile, second);
    setReaderSettings(QString(), QString(), QString(), root);
    failOnRawInsert(QStringLiteral("1003"));

    EXPECT_EQ(fromFolders().end, IntakeEnd::Stopped);
    // The first file's commit stands and it stays emptied; only the second file's rows are rolled
    // back.
    EXPECT_EQ(rawRows(), QStringList{kTwoRows.at(0)});
    EXPECT_EQ(fileBytes(root + QStringLiteral("/a/") + kReaderFile), QByteArray());
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message names the path of the file that failed.
    EXPECT_TRUE(dialogs.messages.at(0).startsWith(QStringLiteral("出席データを取り込めませんでした。\n%1\nデータベースエラー")
                                                      .arg(root + QStringLiteral("/a/b/") + kReaderFile)))
        << dialogs.messages.at(0).toStdString();
    // Left whole, under the taken name, for the next intake.
    EXPECT_EQ(fileBytes(root + QStringLiteral("/a/b/") + kTaken), second);
}

TEST_P(ReaderIntakeTest, AFolderIntakeTheDatabaseRefusesSaysWhyAndLosesNothing)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString reason;
    };
    // Holds the other connection's lock only for the in-use case; reset releases it.
    std::optional<HeldDatabase> held;
    const bool sqlite = engine() == platform::Engine::SQLite;
    const std::vector<Case> cases = {
        {"read-only",
         [&] {
             // Makes this connection's session read-only, on each engine in its own way.
             sql(ctx.attendance, sqlite ? QStringLiteral("PRAGMA query_only = ON")
                                        : QStringLiteral("SET default_transaction_read_only = on"));
         },
         QStringLiteral("データベースが読み取り専用のため、書き込めませんでした。")},
        {"in use",
         [&] {
             // Another program holds the write lock, and this one does not wait for it.
             held.emplace(ctx.attendanceConnectionString, QStringLiteral("出席データ"), ctx.attendance);
         },
         QStringLiteral("データベースがほかのプログラムで使用中のため、書き込めませんでした。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(terminals() + u'/' + kReaderFile, readerFile(kTwoTouches));
        setReaderSettings(QString(), QString(), QString(), terminals());
        dialogs.messages.clear();
        c.arrange();

        EXPECT_EQ(fromFolders().end, IntakeEnd::Stopped);
        ASSERT_EQ(dialogs.messages.size(), 1);
        // The reason closes the message: the server's own line goes to the log.
        EXPECT_TRUE(dialogs.messages.at(0).endsWith(u'\n' + c.reason)) << dialogs.messages.at(0).toStdString();

        // Undoes the read-only setting; RESET ALL restores PostgreSQL's session defaults.
        sql(ctx.attendance, sqlite ? QStringLiteral("PRAGMA query_only = OFF") : QStringLiteral("RESET ALL"));
        held.reset();
        // The retry finds the file under its taken name and records both rows.
        EXPECT_EQ(fromFolders().end, IntakeEnd::Finished); // the file waited under its taken name
        EXPECT_EQ(rawRows(), kTwoRows);
        // Clears rows and the stored-file record so the next case's identical file is taken as
        // new.
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
        sql(ctx.attendance, QStringLiteral("DELETE FROM 取込済み読取ファイル"));
    }
}


TEST_P(ReaderIntakeTest, TheFetchedWorkFileInsideTheDataFolderIsNotTakenTwice)
{
    // The terminals' folder is the data folder, so the search meets the intake's own work file.
    const QString root = common::dataFolder();
    // The work file, holding touch 1, sits where the folder search will meet it.
    writeFile(dataFile(kReaderFile), readerFile({kTwoTouches.at(1)}));
    writeFile(root + QStringLiteral("/t1/") + kReaderFile, readerFile({kTwoTouches.at(0)}));
    setReaderSettings(QString(), QString(), QString(), root);

    EXPECT_EQ(fromFolders().end, IntakeEnd::Finished);
    // Only t1's touch is recorded; the work file is not read as a touch file.
    EXPECT_EQ(rawRows(), QStringList{kTwoRows.at(0)});
    // The work file is left with its own content by this intake.
    EXPECT_EQ(fileBytes(dataFile(kReaderFile)), readerFile({kTwoTouches.at(1)}));
}

// Runs the suite once for each engine; tests read engine() where SQLite and PostgreSQL need
// different statements.
VELMORA_ON_BOTH_ENGINES(ReaderIntakeTest);
