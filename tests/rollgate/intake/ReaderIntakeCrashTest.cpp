#include "IntakeFixture.h"
#include "IntakeNames.h"
#include "TestChild.h"
#include "common/PeriodTimesLoader.h"
#include "platform/Dialogs.h"
#include "platform/ProgramStarter.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

// The intake run as a separate program, killed at each step between reading a file and deleting it, and
// two intakes run into each other. Whatever happens, after the next normal intake every touch is stored
// exactly once.

namespace {


// The child: one intake as rollgate runs it, on the databases and reader the test names in the environment.
// Messages go to stdout instead of a window.
class PrintedDialogs : public platform::DialogSeam {
public:
    void message(const QString& text, const QString&) override { std::printf("message %s\n", qPrintable(text)); }
    platform::Answer askYesNo(const QString& text, const QString& title, platform::DefaultButton) override
    {
        message(text, title);
        return platform::Answer::No;
    }
    platform::Answer askYesNoCancel(const QString& text, const QString& title, platform::DefaultButton button) override
    {
        return askYesNo(text, title, button);
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

class SilentIntakeProgress : public rollgate::IntakeProgress {
public:
    void showStatus(const QString&) override {}
    void keepAlive() override {}
};

int runIntakeChild()
{
    PrintedDialogs dialogs;
    platform::installDialogs(&dialogs);
    platform::setProgramFolder(qEnvironmentVariable("VELMORA_CHILD_PROGRAM_FOLDER"));
    rollgate::RollgateState state;
    try {
        state.context.master = platform::openDatabase(qEnvironmentVariable("VELMORA_CHILD_MASTER"), QStringLiteral("master"));
        state.context.attendance =
            platform::openDatabase(qEnvironmentVariable("VELMORA_CHILD_ATTENDANCE"), QStringLiteral("attendance"));
        common::LoadPeriodTimes(state.context);
        rollgate::loadReaderSettings(state);
    } catch (const platform::Failure& failure) {
        std::printf("failure %s\n", qPrintable(failure.message()));
        return 2;
    }
    if (qEnvironmentVariableIsSet("VELMORA_CHILD_DATA_FOLDER"))
        state.readerDataFolder = qEnvironmentVariable("VELMORA_CHILD_DATA_FOLDER");
    auto readers = testReaderService(qEnvironmentVariableIntValue("VELMORA_CHILD_FTP_PORT"));
    SilentIntakeProgress progress;
    const rollgate::IntakeResult result =
        rollgate::ImportReaderTouches(state, qEnvironmentVariable("VELMORA_CHILD_MACHINE"), *readers, progress);
    std::printf("recorded %d\n", result.recorded);
    std::fflush(stdout);
    return result.end == rollgate::IntakeEnd::Finished ? 0 : 1;
}

const TestChildRegistration kIntakeChild("reader-intake", runIntakeChild);

} // namespace

class ReaderIntakeCrashTest : public IntakeTest {
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Lines whose reading twice would show: a late card with a single touch, a card leaving early, a
        // line that cannot be read.
        for (int i = 0; i < 40; ++i) {
            lines << QStringLiteral("20260615085%1%2,%3,KA,U").arg(1 + i / 10).arg(i % 10, 2, 10, QChar(u'0')).arg(2000 + i);
            expected << QStringLiteral("%1|26/06/15|1|KA|08:5%2:%3||2|遅刻").arg(2000 + i).arg(1 + i / 10).arg(i % 10, 2, 10, QChar(u'0'));
        }
        lines << QStringLiteral("20260615084000,3000,KA,U") << QStringLiteral("20260615092000,3000,KA,U")
              << QStringLiteral("20261315084000,3001,KA,U");
        expected << QStringLiteral("3000|26/06/15|1|KA|08:40:00|09:20:00|3|早退");
        expected.sort();
    }

    QProcessEnvironment childEnvironment(const QString& machine, int ftpPort, const QString& hooks) const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("VELMORA_CHILD_MASTER"), ctx.masterConnectionString);
        env.insert(QStringLiteral("VELMORA_CHILD_ATTENDANCE"), ctx.attendanceConnectionString);
        env.insert(QStringLiteral("VELMORA_CHILD_PROGRAM_FOLDER"), platform::programFolder());
        env.insert(QStringLiteral("VELMORA_CHILD_MACHINE"), machine);
        env.insert(QStringLiteral("VELMORA_CHILD_FTP_PORT"), QString::number(ftpPort));
        env.insert(QStringLiteral("VELMORA_TEST_HOOK"), hooks);
        return env;
    }

    // Runs one intake in a child; true when it was killed by its hook.
    bool killedAt(const QString& machine, int ftpPort, const QString& step)
    {
        QProcess child;
        startTestChild(child, "reader-intake", childEnvironment(machine, ftpPort, step + QStringLiteral("=kill")));
        EXPECT_TRUE(child.waitForFinished(60000));
        return child.exitStatus() == QProcess::CrashExit;
    }

    QStringList lines;
    QStringList expected;
    RecordingIntakeProgress progress;
};

TEST_P(ReaderIntakeCrashTest, AnIntakeKilledAtAnyStepLosesAndDoublesNoTouch)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QString terminals = folder.filePath(QStringLiteral("terminals/room1"));
    struct Case {
        QString machine;
        QString step;
    };
    std::vector<Case> cases;
    for (const char* step : {"intake-after-rename", "intake-after-download", "intake-before-commit",
                             "intake-after-commit", "intake-before-delete", "intake-after-delete"})
        cases.push_back({QStringLiteral("1"), QString::fromLatin1(step)});
    for (const char* step : {"intake-after-rename", "intake-before-commit", "intake-after-commit",
                             "intake-before-delete", "intake-after-delete"})
        cases.push_back({QStringLiteral("usb"), QString::fromLatin1(step)});
    setReaderSettings(QStringLiteral("127.0.0"), server.login(), QString(), folder.filePath(QStringLiteral("terminals")));

    for (const Case& c : cases) {
        SCOPED_TRACE((c.machine + u' ' + c.step).toStdString());
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
        sql(ctx.attendance, QStringLiteral("DELETE FROM 取込済み読取ファイル"));
        QFile::remove(dataFile(kReaderFile));
        QFile::remove(dataFile(rollgate::kRejectedLinesFileName));
        if (c.machine == rollgate::kUsbWord) {
            QDir().mkpath(terminals);
            QFile file(terminals + u'/' + kReaderFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(readerFile(lines));
        } else {
            server.putFile(kReaderFile, readerFile(lines));
        }

        ASSERT_TRUE(killedAt(c.machine, server.port(), c.step));

        dialogs.messages.clear();
        auto readers = testReaderService(server.port());
        const rollgate::IntakeEnd end = rollgate::ImportReaderTouches(state, c.machine, *readers, progress).end;
        if (c.machine != rollgate::kUsbWord && c.step == QLatin1String("intake-after-delete"))
            EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("出席データがありません")}); // all was done
        else
            EXPECT_EQ(end, rollgate::IntakeEnd::Finished) << dialogs.messages.join(u'\n').toStdString();
        EXPECT_EQ(rawRows(), expected);
        if (c.machine != rollgate::kUsbWord && c.step == QLatin1String("intake-before-commit")) {
            // The killed store's work copy is kept aside; as the message says, the reader still held its
            // lines and this intake recorded them.
            const QString kept = dataFile(common::kUnsavedLinesPrefix + QStringLiteral("20260615090000.txt"));
            EXPECT_EQ(fileBytes(kept), readerFile(lines));
            EXPECT_EQ(dialogs.messages.value(0), kSetAside.arg(kept));
        }
        if (c.machine == rollgate::kUsbWord) {
            EXPECT_EQ(QDir(terminals).entryList(QDir::Files), QStringList{kReaderFile});
            EXPECT_EQ(QFileInfo(terminals + u'/' + kReaderFile).size(), 0);
        } else {
            EXPECT_TRUE(server.rawNames().isEmpty());
        }
        // The unreadable line is kept once at most (a kill right after the commit may lose it, not double it).
        QFile rejected(dataFile(rollgate::kRejectedLinesFileName));
        if (rejected.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(rejected.readAll(), readerFile({lines.last()}));
        }
    }
}

TEST_P(ReaderIntakeCrashTest, TwoIntakesAtOnceBothSucceed)
{
    // Two programs take two terminal folders into one database at the same moment: the first holds its
    // unit of work open while the second starts its own.
    QStringList firstLines = lines.mid(0, 20);
    QStringList secondLines = lines.mid(20);
    const QString first = folder.filePath(QStringLiteral("t1"));
    const QString second = folder.filePath(QStringLiteral("t2"));
    for (const auto& [path, content] : {std::pair{first, firstLines}, std::pair{second, secondLines}}) {
        QDir().mkpath(path);
        QFile file(path + u'/' + kReaderFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(readerFile(content));
    }
    setReaderSettings(QString(), QString(), QString(), first);

    QProcess a;
    QProcess b;
    startTestChild(a, "reader-intake", childEnvironment(QStringLiteral("usb"), 0, QStringLiteral("intake-before-commit=pause")));
    ASSERT_TRUE(waitForChildLine(a, "paused intake-before-commit"));
    QProcessEnvironment envB = childEnvironment(QStringLiteral("usb"), 0, QStringLiteral("intake-store-begins=announce"));
    envB.insert(QStringLiteral("VELMORA_CHILD_DATA_FOLDER"), second);
    startTestChild(b, "reader-intake", envB);
    ASSERT_TRUE(waitForChildLine(b, "at intake-store-begins"));
    a.write("go\n");
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardOutput().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardOutput().toStdString();
    EXPECT_EQ(rawRows(), expected);
}

// Two intakes of one terminal folder (two staff PCs, or a double click) run into each other at a file the
// first has renamed: the second takes it whole before the first reads it, or the second waits while the
// first stores and deletes it. A file that vanished under an intake is passed over, and round after round
// every touch is recorded once and the bad line kept once.
TEST_P(ReaderIntakeCrashTest, TwoIntakesOfOneFolderRecordEachLineOnce)
{
    const QString terminals = folder.filePath(QStringLiteral("terminals/room1"));
    QDir().mkpath(terminals);
    setReaderSettings(QString(), QString(), QString(), folder.filePath(QStringLiteral("terminals")));
    const QString rejectedFile = dataFile(rollgate::kRejectedLinesFileName);
    const QByteArray all = QByteArray("recorded ") + QByteArray::number(lines.size() - 1); // but the bad line
    struct Case {
        const char* name;
        const char* firstPausesAt;
        bool secondFinishesFirst; // else it waits for the first's unit of work
        QByteArray firstRecorded;
        QByteArray secondRecorded;
    };
    for (const Case& c : {Case{"the second takes the file whole", "intake-after-rename", true, "recorded 0", all},
                          Case{"the second waits for the first's store", "intake-before-commit", false, all,
                               "recorded 0"}}) {
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(QStringLiteral("%1, round %2").arg(QLatin1String(c.name)).arg(round).toStdString());
            sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
            sql(ctx.attendance, QStringLiteral("DELETE FROM 取込済み読取ファイル"));
            QFile::remove(rejectedFile);
            QFile file(terminals + u'/' + kReaderFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(readerFile(lines));
            file.close();

            const QByteArray pause = QByteArray(c.firstPausesAt);
            QProcess first;
            QProcess second;
            startTestChild(first, "reader-intake",
                           childEnvironment(QStringLiteral("usb"), 0, QString::fromLatin1(pause + "=pause")));
            ASSERT_TRUE(waitForChildLine(first, "paused " + pause));
            startTestChild(second, "reader-intake",
                           childEnvironment(QStringLiteral("usb"), 0, QStringLiteral("intake-store-begins=announce")));
            if (c.secondFinishesFirst)
                ASSERT_TRUE(second.waitForFinished(60000));
            else
                ASSERT_TRUE(waitForChildLine(second, "at intake-store-begins"));
            first.write("go\n");
            ASSERT_TRUE(first.waitForFinished(60000));
            ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(60000));
            const QByteArray firstSaid = first.readAllStandardOutput();
            const QByteArray secondSaid = second.readAllStandardOutput();
            EXPECT_EQ(first.exitCode(), 0) << firstSaid.toStdString();
            EXPECT_EQ(second.exitCode(), 0) << secondSaid.toStdString();
            EXPECT_TRUE(firstSaid.contains(c.firstRecorded + '\n')) << firstSaid.toStdString();
            EXPECT_TRUE(secondSaid.contains(c.secondRecorded + '\n')) << secondSaid.toStdString();
            EXPECT_EQ(rawRows(), expected);
            QFile rejected(rejectedFile);
            ASSERT_TRUE(rejected.open(QIODevice::ReadOnly));
            EXPECT_EQ(rejected.readAll(), readerFile({lines.last()}));
            EXPECT_EQ(QDir(terminals).entryList(QDir::Files), QStringList{kReaderFile});
        }
    }
}

// The stored lines are on disk before their file is deleted: the unit of work that stores a file commits
// durably, and only then does the intake delete the file, from a reader or a terminal folder alike.
TEST_P(ReaderIntakeCrashTest, TheCommitIsDurableBeforeTheFileIsDeleted)
{
    FtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QString terminals = folder.filePath(QStringLiteral("terminals/room1"));
    QDir().mkpath(terminals);
    setReaderSettings(QStringLiteral("127.0.0"), server.login(), QString(), folder.filePath(QStringLiteral("terminals")));
    for (const QString& machine : {QStringLiteral("1"), QStringLiteral("usb")}) {
        SCOPED_TRACE(machine.toStdString());
        if (machine == rollgate::kUsbWord) {
            QFile file(terminals + u'/' + kReaderFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(readerFile(lines));
        } else {
            server.putFile(kReaderFile, readerFile(lines));
        }
        QProcess child;
        startTestChild(child, "reader-intake",
                       childEnvironment(machine, server.port(),
                                        QStringLiteral("intake-before-commit=announce;durable-commit=announce;"
                                                       "intake-before-delete=announce")));
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0);
        QList<QByteArray> steps;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("at "))
                steps << line;
        EXPECT_EQ(steps, (QList<QByteArray>{"at intake-before-commit", "at durable-commit", "at intake-before-delete"}));
    }
}

VELMORA_ON_BOTH_ENGINES(ReaderIntakeCrashTest);
