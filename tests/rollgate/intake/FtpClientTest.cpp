/*
 * Exercises FtpClient against a local FtpTestServer and, for the time-out cases, a SilentServer.
 * Each test starts its own server, puts files on it with putFile, and drives the client through
 * listNames, download, append and remove. In those calls an empty folder QString means the login
 * folder. Results are checked against the server's own view of its files, so a client that only
 * claims success cannot pass. Failures are compared by FtpError::Kind through failureKind. The
 * shared time-outs from shortTimeouts bound how long the stall and silence tests may take.
 */
#include "FtpTestServer.h"
#include "IntakeNames.h"
#include "platform/FtpClient.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>

using platform::FtpClient;
using platform::FtpError;
using platform::FtpLogin;
using platform::FtpTimeouts;

namespace {


// Every client in this file gets these limits; the elapsed-time checks below, at under 10 seconds,
// hold only because the stall and response limits sit well below that bound.
FtpTimeouts shortTimeouts()
{
    FtpTimeouts timeouts;
    timeouts.connectSeconds = 4; // the login counts into the connect phase
    timeouts.responseSeconds = 4; // pyftpdlib answers a wrong password only after 3 seconds
    timeouts.stallSeconds = 2;
    // A whole step is capped at 15 seconds, above the 10-second bounds asserted below, so those
    // tests pass only when a per-phase limit fires first.
    timeouts.totalSeconds = 15;
    return timeouts;
}

// The login text goes through FtpLogin::fromText, so "user:password" is split at its first colon,
// as the first test shows.
FtpClient clientFor(const FtpTestServer& server, const QString& login)
{
    return FtpClient(QStringLiteral("127.0.0.1"), server.port(), FtpLogin::fromText(login), shortTimeouts());
}

// Runs one step and returns the kind of the FtpError it threw; any other exception type leaves the
// test. If the step returns normally, the test is marked failed and Transfer is returned, a kind
// no caller here expects, so the caller's EXPECT_EQ fails as well.
FtpError::Kind failureKind(const std::function<void()>& step)
{
    try {
        step();
    } catch (const FtpError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the step did not fail";
    return FtpError::Kind::Transfer;
}

} // namespace

TEST(FtpLoginTest, UserIsTheTextBeforeTheFirstColon)
{
    // Only the first colon splits: "reader:pa:ss" gives the user "reader" and the password
    // "pa:ss", colon included; text with no colon gives an empty password.
    const FtpLogin login = FtpLogin::fromText(QStringLiteral("reader:pa:ss"));
    EXPECT_EQ(login.user, QStringLiteral("reader"));
    EXPECT_EQ(login.password, QStringLiteral("pa:ss"));
    const FtpLogin bare = FtpLogin::fromText(QStringLiteral("reader"));
    EXPECT_EQ(bare.user, QStringLiteral("reader"));
    EXPECT_TRUE(bare.password.isEmpty());
}

TEST(FtpClientTest, ListsFetchesAppendsAndDeletesInTheLoginFolderAndBelow)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QByteArray content("20260615085512,1001,KA,01\r\n\x8f\x6f\x90\xc8\r\n", 28);
    server.putFile(kReaderFile, content);
    server.putFile(QStringLiteral("kamoku.txt"), "KA-x\r\n");
    // A nested folder with a non-ASCII name shows that paths reach the server intact; listing the
    // login folder must report data as one name, not its contents.
    server.putFile(QStringLiteral("data/4月/") + kReaderFile, "x\r\n");
    FtpClient client = clientFor(server, server.login());

    // listNames returns bare names, including folders, in an order the test does not rely on,
    // hence the sort.
    QStringList names = client.listNames(QString());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("data"), QStringLiteral("kamoku.txt"), kReaderFile}));
    EXPECT_EQ(client.download(QString(), kReaderFile), content); // byte for byte, CRLF kept
    EXPECT_EQ(client.listNames(QStringLiteral("data/4月")), QStringList{kReaderFile});
    EXPECT_EQ(client.download(QStringLiteral("data/4月"), kReaderFile), QByteArray("x\r\n"));

    // append adds to an existing file rather than replacing it, and the second call shows that it
    // creates a file that is not there yet.
    client.append(QStringLiteral("data/4月"), kReaderFile, "y\r\n");
    EXPECT_EQ(server.fileContent(QStringLiteral("data/4月/") + kReaderFile), QByteArray("x\r\ny\r\n"));
    client.append(QString(), QStringLiteral("new.txt"), "z");
    EXPECT_EQ(server.fileContent(QStringLiteral("new.txt")), QByteArray("z"));

    // Removing in the subfolder must leave the same-named file in the login folder alone, which
    // proves the folder argument selects the directory.
    client.remove(QStringLiteral("data/4月"), kReaderFile);
    EXPECT_FALSE(server.hasFile(QStringLiteral("data/4月/") + kReaderFile));
    EXPECT_TRUE(server.hasFile(kReaderFile));
    client.remove(QString(), kReaderFile);
    EXPECT_FALSE(server.hasFile(kReaderFile));
}

TEST(FtpClientTest, AnEmptyFileDownloadsAsNoBytes)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(kReaderFile, QByteArray());
    // An empty file must come back as an empty array, not as an error.
    EXPECT_TRUE(clientFor(server, server.login()).download(QString(), kReaderFile).isEmpty());
}

TEST(FtpClientTest, FailuresComeBackTyped)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(kReaderFile, "a\r\n");
    FtpClient client = clientFor(server, server.login());
    // The same user with another password, so that only the password is rejected.
    FtpClient wrongPassword = clientFor(server, server.user() + QStringLiteral(":wrong"));

    EXPECT_EQ(failureKind([&] { wrongPassword.listNames(QString()); }), FtpError::Kind::Login);
    // A missing file on download and on delete, and a missing folder on list, all report NotFound
    // rather than a general transfer failure.
    EXPECT_EQ(failureKind([&] { client.download(QString(), QStringLiteral("missing.txt")); }), FtpError::Kind::NotFound);
    EXPECT_EQ(failureKind([&] { client.listNames(QStringLiteral("no-such-folder")); }), FtpError::Kind::NotFound);
    EXPECT_EQ(failureKind([&] { client.remove(QString(), QStringLiteral("missing.txt")); }), FtpError::Kind::NotFound);
    FtpClient nobodyThere(QStringLiteral("127.0.0.1"), freeLocalPort(), FtpLogin{}, shortTimeouts());
    // Where nothing listens on the port, the failure is Connect.
    EXPECT_EQ(failureKind([&] { nobodyThere.listNames(QString()); }), FtpError::Kind::Connect);
}

TEST(FtpClientTest, TheLoginAppearsInNoFailureText)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // Both message() and what() are searched, since they are separate texts that could each carry
    // the password.
    FtpClient wrongPassword = clientFor(server, QStringLiteral("reader:TopSecret42"));
    try {
        wrongPassword.listNames(QString());
        // FAIL returns from the test body, so the catch block runs only when the login was
        // refused.
        FAIL() << "the login was accepted";
    } catch (const FtpError& error) {
        EXPECT_FALSE(error.message().contains(QStringLiteral("TopSecret42")));
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("TopSecret42")));
    }
}

TEST(FtpClientTest, NamesAndHostsThatWouldBreakACommandOrAUrlAreRefused)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(QStringLiteral("keep.txt"), "k");
    FtpClient client = clientFor(server, server.login());
    // A line break in a name would smuggle a second command after DELE.
    EXPECT_THROW(client.remove(QString(), QStringLiteral("x.txt\r\nDELE keep.txt")), FtpError);
    // Checking the server shows that the name was refused before anything reached it, not merely
    // that an error came back afterwards.
    EXPECT_TRUE(server.hasFile(QStringLiteral("keep.txt")));
    // A name that climbs out of the folder with .. is refused too; only the exception type is
    // checked here, not its Kind.
    EXPECT_THROW(client.download(QString(), QStringLiteral("../keep.txt")), FtpError);
    // A host containing URL delimiters is refused and reported as Connect, the same kind as an
    // unreachable host.
    FtpClient oddHost(QStringLiteral("127.0.0.1/x?y@z"), server.port(), FtpLogin{}, shortTimeouts());
    EXPECT_EQ(failureKind([&] { oddHost.listNames(QString()); }), FtpError::Kind::Connect);
}

TEST(FtpClientTest, AServerThatDropsTheConnectionDuringTheDownloadFailsTheDownload)
{
    FtpTestServer server(FtpTestServer::Mode::DropDuringRetr);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.putFile(kReaderFile, QByteArray(4000, 'a'));
    FtpClient client = clientFor(server, server.login());
    EXPECT_THROW(client.download(QString(), kReaderFile), FtpError);
    // A failed download must leave the file on the server.
    EXPECT_TRUE(server.hasFile(kReaderFile));
}

TEST(FtpClientTest, EveryStepGivesUpOnAPeerThatStopsAnswering)
{
    {
        FtpTestServer server(FtpTestServer::Mode::StallDuringRetr);
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        server.putFile(kReaderFile, QByteArray(4000, 'a'));
        FtpClient client = clientFor(server, server.login());
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(failureKind([&] { client.download(QString(), kReaderFile); }), FtpError::Kind::Timeout);
        // Ten seconds is under the 15-second total, so only the 2-second stall limit can end the
        // download in time.
        EXPECT_LT(clock.elapsed(), 10000);
    }
    SilentServer silent;
    FtpClient client(QStringLiteral("127.0.0.1"), silent.port(), FtpLogin{}, shortTimeouts());
    int keepAlives = 0;
    client.setKeepAlive([&keepAlives] { ++keepAlives; });
    QElapsedTimer clock;
    clock.start();
    // Against a server that sends nothing, listNames must still end in Timeout within the bound,
    // and the keep-alive callback must have run at least once during the wait.
    EXPECT_EQ(failureKind([&] { client.listNames(QString()); }), FtpError::Kind::Timeout);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GT(keepAlives, 0); // the window could repaint while it waited
}

TEST(FtpClientTest, AFailureInTheKeepAliveEndsTheStepWithItsOwnReason)
{
    SilentServer silent;
    FtpClient client(QStringLiteral("127.0.0.1"), silent.port(), FtpLogin{}, shortTimeouts());
    // The keep-alive throws a platform::Failure, not an FtpError. The catch for FtpError comes
    // first, so the test fails if the client wrapped this exception. The original exception and
    // its message must pass through unchanged.
    client.setKeepAlive([] { throw platform::Failure(QStringLiteral("the window's repaint failed")); });
    try {
        client.listNames(QString());
        ADD_FAILURE() << "the step did not fail";
    } catch (const FtpError& error) {
        ADD_FAILURE() << "the keep-alive's reason was lost: " << error.message().toStdString();
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("the window's repaint failed"));
    }
}
