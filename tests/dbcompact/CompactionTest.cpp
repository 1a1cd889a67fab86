/*
 * Exercises the compaction of the master and attendance databases on both engines, and the window
 * that starts it. fillAndDelete leaves the master with one row where 2000 wide ones stood, which
 * gives compaction space to give back. size folds SQLite's write-ahead log into the file first, so
 * that sizes before and after can be compared. The tests check four things: content survives and
 * the file shrinks; a database held in a write transaction makes compaction fail with a message
 * naming it; a read from another process waits behind a held lock instead of failing; and what the
 * window shows and starts.
 */
#include "TestDatabases.h"
#include "RecordingStarter.h"
#include "TestChild.h"
#include "WindowTesting.h"
#include "windows/CompactionWindow.h"
#include "common/DatabaseCompaction.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QTest>
#include <cstdio>

namespace {

// Another PC reading the master database (a list window), its busy time-out shortened: says how many
// students it read, or why it could not.
int readStudents()
{
    // Runs in a child process and reports on stdout, so the parent checks the printed line as well
    // as the exit code: "read N" with 0, or "failed" plus the failure's message with 1.
    try {
        const QSqlDatabase db = platform::openDatabase(qEnvironmentVariable("VELMORA_CHILD_MASTER"), "reader");
        // 200 ms is far shorter than the locks the parent holds, so a reader that gave up at its
        // busy time-out would print "failed" instead of "read 1".
        platform::setBusyTimeout(db, 200);
        const int students = platform::scalarSql(db, QStringLiteral("SELECT COUNT(*) FROM 学生マスター")).toInt();
        std::printf("read %d\n", students);
        return 0;
    } catch (const platform::Failure& failure) {
        std::printf("failed %s\n", qPrintable(failure.message()));
        return 1;
    }
}

const TestChildRegistration kReader("students-reader", readStudents);

} // namespace

class CompactionTest : public DbTest {
protected:
    void TearDown() override
    {
        windowtesting::closeAllWindows();
        DbTest::TearDown();
    }
    void fillAndDelete()
    {
        // One transaction for the whole fill: 2000 rows with 200-character names grow the master
        // file, then every row but Gno 100007 (100000 + 7) is deleted, leaving the data a small
        // part of the file.
        platform::SqlTransaction transaction(ctx.master);
        for (int i = 0; i < 2000; ++i)
            sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname) VALUES (?, ?)",
                {QString::number(100000 + i), QString(200, QChar(u'あ'))});
        sql(ctx.master, "DELETE FROM 学生マスター WHERE Gno <> '100007'");
        transaction.commit();
    }
    QString masterFile() const { return folder.filePath("ZORODODDB.mdb"); }
    qint64 size(const QString& file)
    {
        // Fold the write-ahead log into the file so that its size says what it holds.
        if (engine() == platform::Engine::SQLite)
            sql(file == masterFile() ? ctx.master : ctx.attendance, "PRAGMA wal_checkpoint(TRUNCATE)");
        return QFileInfo(file).size();
    }
    void click(QWidget* window, const QString& name)
    {
        QTest::mouseClick(window->findChild<QPushButton*>(name), Qt::LeftButton);
    }
    RecordingStarter starter;
};

TEST_P(CompactionTest, BothDatabasesCompactInPlaceKeepingTheirContent)
{
    fillAndDelete();
    const qint64 before = engine() == platform::Engine::SQLite ? size(masterFile()) : 0;
    common::CompactDatabases(ctx.masterConnectionString, ctx.attendanceConnectionString);
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 学生マスター WHERE Gno = '100007'"), 1);
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 学生マスター"), 1);
    if (engine() == platform::Engine::SQLite) {
        // The file must come out under a quarter of its filled size, and the temporary copy beside
        // it must not be left behind.
        EXPECT_LT(size(masterFile()), before / 4);
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("ZORODODDB_temp.mdb")));
    }
}

TEST_P(CompactionTest, ABusyDatabaseIsNamedAndLeftWhole)
{
    fillAndDelete();
    const qint64 before = engine() == platform::Engine::SQLite ? size(masterFile()) : 0;
    {
        // Another program in the middle of writing to the master database.
        platform::SqlTransaction busy(ctx.master);
        sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname) VALUES ('200000', 'x')");
        if (engine() == platform::Engine::PostgreSQL)
            sql(ctx.master, "LOCK TABLE 学生マスター IN ACCESS EXCLUSIVE MODE");
        try {
            common::CompactDatabases(ctx.masterConnectionString, ctx.attendanceConnectionString);
            ADD_FAILURE() << "the compaction of a busy database must fail";
        } catch (const platform::Failure& failure) {
            // The message must begin with the fixed prefix and the busy database's name: its file
            // path on SQLite, the database name from the connection string on PostgreSQL.
            const QString named = engine() == platform::Engine::SQLite
                                      ? masterFile()
                                      : platform::parseConnectionString(ctx.masterConnectionString).database;
            EXPECT_TRUE(failure.message().startsWith("データベースを最適化できませんでした: " + named))
                << failure.message().toStdString();
        }
    }
    // One row once the uncommitted transaction has left scope: the failed compaction lost nothing,
    // and the '200000' insert was not kept.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 学生マスター"), 1);
    if (engine() == platform::Engine::SQLite) {
        EXPECT_EQ(size(masterFile()), before);
    }
}

TEST_P(CompactionTest, AReadBehindACompactionWaitsForItPastTheBusyTimeOut)
{
    fillAndDelete();
    const bool postgres = engine() == platform::Engine::PostgreSQL;
    QProcess reader;
    {
        // The compaction's hold on a table: all of it, reads too (PostgreSQL); the file's write lock (SQLite).
        platform::SqlTransaction compaction(ctx.master);
        if (postgres)
            sql(ctx.master, "LOCK TABLE 学生マスター IN ACCESS EXCLUSIVE MODE");
        sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname) VALUES ('200000', 'x')");
        QProcessEnvironment env;
        env.insert("VELMORA_CHILD_MASTER", ctx.masterConnectionString);
        startTestChild(reader, "students-reader", env);
        // Until the reader is through (SQLite never keeps it waiting) or has waited well past its busy time-out.
        const QString database = platform::parseConnectionString(ctx.masterConnectionString).database;
        // True only on PostgreSQL, once a session on the master database has waited on a lock for
        // over 600 ms, three times the reader's 200 ms busy time-out.
        const auto waitedLong = [&] {
            return postgres && count(ctx.attendance, "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ? "
                                                     "AND wait_event_type = 'Lock' "
                                                     "AND clock_timestamp() - query_start > interval '600 milliseconds'",
                                     {database}) > 0;
        };
        const QDeadlineTimer bound(30000);
        // Polls in 50 ms steps under a 30 s bound, so a reader that finishes or fails early also
        // ends the wait.
        while (!reader.waitForFinished(50) && !waitedLong() && !bound.hasExpired()) {
        }
    } // the compaction ends
    // Once the transaction is gone, the reader must finish, exit 0 and print "read 1": it sees
    // only the committed single row, never the '200000' insert.
    ASSERT_TRUE(reader.state() == QProcess::NotRunning || reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0);
    EXPECT_EQ(reader.readAllStandardOutput().trimmed(), "read 1");
}

TEST_P(CompactionTest, WindowCompactsThenHandsOverOrSaysWhyNot)
{
    common::AppContext context = ctx;
    auto* window = new dbcompact::CompactionWindow(context);
    window->show();
    EXPECT_EQ(window->windowTitle(), "dbcompact");
    EXPECT_EQ(window->findChild<QPushButton*>("bt_koshin")->text(), "最適化 ");
    QPointer<QWidget> open(window);
    click(window, "bt_koshin");
    EXPECT_EQ(dialogs.messages, QStringList{"終了しました "});
    EXPECT_EQ(starter.started, QStringList{"menu"});
    // The finished window is deleted later; delivering the pending deferred deletes lets the
    // QPointer show it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open);

    // A connection string that names no database: the message, no launcher, the window stays.
    dialogs.messages.clear();
    starter.started.clear();
    // A SQLite file that does not exist: the message must name its path, nothing is started, and
    // the window stays until bt_end is clicked, which starts the menu.
    context.masterConnectionString = QStringLiteral("Provider=SQLite;Data Source=%1").arg(folder.filePath("missing.mdb"));
    window = new dbcompact::CompactionWindow(context);
    window->show();
    click(window, "bt_koshin");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(folder.filePath("missing.mdb")));
    EXPECT_TRUE(starter.started.isEmpty());
    EXPECT_TRUE(window->isVisible());
    click(window, "bt_end");
    EXPECT_EQ(starter.started, QStringList{"menu"});
}

VELMORA_ON_BOTH_ENGINES(CompactionTest);
