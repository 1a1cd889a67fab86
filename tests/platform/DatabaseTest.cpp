#include "HeldDatabase.h"
#include "ReadOnlyDatabase.h"
#include "TestDatabases.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/EngineHandles.h"
#include <sqlite3.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <optional>

using namespace platform;

TEST(ConnectionString, ProvidersAndKeys)
{
    const auto sqlite = parseConnectionString("Provider=SQLite;Data Source=/srv/velmora/ZORODODDB.mdb");
    EXPECT_EQ(sqlite.engine, Engine::SQLite);
    EXPECT_EQ(sqlite.dataSource, "/srv/velmora/ZORODODDB.mdb");

    const auto pg = parseConnectionString("provider=PostgreSQL; host=10.0.0.5 ;Port=5433;Database=zoro;User ID=staff;Password=s3cret;");
    EXPECT_EQ(pg.engine, Engine::PostgreSQL);
    EXPECT_EQ(pg.host, "10.0.0.5");
    EXPECT_EQ(pg.port, 5433);
    EXPECT_EQ(pg.database, "zoro");
    EXPECT_EQ(pg.user, "staff");
    EXPECT_EQ(pg.password, "s3cret");

    EXPECT_THROW(parseConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"), Failure);
    EXPECT_THROW(parseConnectionString("Provider=SQLite"), Failure);
    EXPECT_THROW(parseConnectionString("Provider=PostgreSQL;Host=h;Database=d;Port=x"), Failure);
}

TEST(ConnectionString, FailureNeverShowsThePassword)
{
    try {
        openDatabase("Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=nowhere;User ID=u;Password=topsecret",
                     "unreachable");
        FAIL() << "opened a server that is not there";
    } catch (const Failure& failure) {
        EXPECT_FALSE(failure.message().contains("topsecret"));
    }
}

// Native statements call the linked libsqlite3 on the handle Qt's plugin opened: the two must be one library.
TEST(SqliteLibrary, TheDriverMustRunTheLinkedLibrary)
{
    const QString linked = QString::fromLatin1(sqlite3_sourceid());
    EXPECT_NO_THROW(requireSameSqliteLibrary(QString::fromLatin1(sqlite3_libversion()), linked));
    try {
        requireSameSqliteLibrary(QStringLiteral("3.31.1"), QStringLiteral("2020-01-27 19:55:54 3bfa9cc97da10598"));
        FAIL() << "a driver running another SQLite was accepted";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().contains(QStringLiteral("3.31.1 (2020-01-27 19:55:54 3bfa9cc97da10598)")))
            << failure.message().toStdString();
        EXPECT_TRUE(failure.message().contains(QString::fromLatin1(sqlite3_libversion()) + QStringLiteral(" (") + linked
                                               + QLatin1Char(')')))
            << failure.message().toStdString();
    }
    // What this build's driver reports through a connection is the linked library.
    QTemporaryDir dir;
    const QString name = QStringLiteral("sqlite-library");
    {
        const QSqlDatabase db = openDatabase("Provider=SQLite;Data Source=" + dir.filePath("check.db"), name,
                                             OpenMode::Create);
        EXPECT_NO_THROW(requireSameSqliteLibrary(db));
        EXPECT_EQ(scalarSql(db, QStringLiteral("SELECT sqlite_source_id()")).toString(), linked);
    }
    closeDatabase(name);
}

TEST(ConnectionString, MissingSqliteFileIsNotCreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ZORODODDB.mdb");
    EXPECT_THROW(openDatabase("Provider=SQLite;Data Source=" + path, "missing_file"), Failure);
    EXPECT_FALSE(QFile::exists(path));
}

class TransactionTest : public DbTest {};

TEST_P(TransactionTest, RollsBackUnlessCommittedAndReadsColumnsByAnyCase)
{
    sql(ctx.attendance, "DELETE FROM 履修データ");
    {
        SqlTransaction transaction(ctx.attendance);
        runSql(ctx.attendance, "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)", {"1001", "A01"});
    }
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 履修データ"), 0);
    {
        SqlTransaction transaction(ctx.attendance);
        runSql(ctx.attendance, "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)", {"1001", "数学Ⅰ"});
        transaction.commit();
    }
    QSqlQuery query = runSql(ctx.attendance, "SELECT Gno, kamoku FROM 履修データ WHERE GNO = ?", {"1001"});
    ASSERT_TRUE(query.next());
    EXPECT_EQ(fieldText(query, "gno"), "1001");
    EXPECT_EQ(fieldText(query, "KAMOKU"), QStringLiteral("数学Ⅰ"));
    EXPECT_THROW(field(query, "nosuch"), Failure);
    EXPECT_THROW(runSql(ctx.attendance, "SELECT nosuch FROM 履修データ"), Failure);
}

VELMORA_ON_BOTH_ENGINES(TransactionTest);

TEST_P(TransactionTest, CachedStatementsAreNotReusedAcrossAReopen)
{
    const QString insert = "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)";
    QSqlQuery& first = cachedStatement(ctx.attendance, insert);
    execPrepared(first, {"1001", "A01"});
    EXPECT_EQ(&cachedStatement(ctx.attendance, insert), &first); // reused while the session lasts

    // PostgreSQL forgets prepared statements with its session: a reopened connection must prepare anew,
    // also inside a transaction, where a failed statement would abort everything.
    const QString connection = ctx.attendance.connectionName();
    ctx.attendance = QSqlDatabase();
    closeDatabase(connection);
    ctx.attendance = openDatabase(ctx.attendanceConnectionString, connection);
    {
        SqlTransaction transaction(ctx.attendance);
        execPrepared(cachedStatement(ctx.attendance, insert), {"1002", "A01"});
        transaction.commit();
    }
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 履修データ"), 2);
}

// A unit of work inside another rolls back alone; outside one it is a transaction of its own. Whether a
// transaction is open is known from the engine, also for one begun without the platform's guard.
TEST_P(TransactionTest, ASavepointGuardNestsInsideAnOpenTransactionAndStandsAloneOutsideOne)
{
    const QString insert = "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)";
    auto cards = [&] { return count(ctx.attendance, "SELECT COUNT(*) FROM 履修データ"); };
    EXPECT_FALSE(transactionOpen(ctx.attendance));
    {
        SqlSavepoint alone(ctx.attendance);
        EXPECT_TRUE(transactionOpen(ctx.attendance));
        runSql(ctx.attendance, insert, {"1", "A01"});
    }
    EXPECT_FALSE(transactionOpen(ctx.attendance));
    EXPECT_EQ(cards(), 0);
    {
        SqlSavepoint alone(ctx.attendance);
        runSql(ctx.attendance, insert, {"1", "A01"});
        alone.commit();
    }
    EXPECT_EQ(cards(), 1);

    {
        SqlTransaction outer(ctx.attendance);
        runSql(ctx.attendance, insert, {"2", "A01"});
        {
            SqlSavepoint inner(ctx.attendance);
            runSql(ctx.attendance, insert, {"3", "A01"});
            // A failed statement inside: PostgreSQL aborts up to the savepoint only.
            EXPECT_THROW(runSql(ctx.attendance, "INSERT INTO nosuch VALUES (1)"), Failure);
        }
        {
            SqlSavepoint inner(ctx.attendance);
            runSql(ctx.attendance, insert, {"4", "A01"});
            inner.commit();
        }
        EXPECT_TRUE(transactionOpen(ctx.attendance));
        outer.commit();
    }
    EXPECT_EQ(cards(), 3); // 1, 2 and 4

    {
        SqlTransaction outer(ctx.attendance);
        SqlSavepoint inner(ctx.attendance);
        runSql(ctx.attendance, insert, {"5", "A01"});
        inner.commit();
        // no outer commit: the inner work goes with it
    }
    EXPECT_EQ(cards(), 3);

    ASSERT_TRUE(QSqlDatabase(ctx.attendance).transaction());
    EXPECT_TRUE(transactionOpen(ctx.attendance));
    QSqlDatabase(ctx.attendance).rollback();
    EXPECT_FALSE(transactionOpen(ctx.attendance));
}

// A database that refuses writes says so, and once it takes writes again the same connection works: a
// failed unit of work leaves nothing behind that a restart would be needed for.
TEST_P(TransactionTest, AReadOnlyDatabaseSaysWhyAndTheConnectionWorksOnceItIsWritable)
{
    const QString insert = "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)";
    ReadOnlyDatabase readOnly(ctx, engine());
    const QSqlDatabase handle = ctx.attendance; // a copy, as every window keeps one
    try {
        SqlTransaction work(ctx.attendance);
        execPrepared(cachedStatement(ctx.attendance, insert), {"1", "A01"});
        work.commit();
        FAIL() << "a read-only database took a write";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().startsWith(QStringLiteral("データベースが読み取り専用のため、書き込めませんでした。")))
            << failure.message().toStdString();
    }
    readOnly.writable();
    {
        SqlTransaction work(handle);
        execPrepared(cachedStatement(handle, insert), {"1", "A01"});
        work.commit();
    }
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 履修データ"), 1);
}

namespace {

// A routine that tells the user something while its unit of work holds the turn.
void tellInsideAUnitOfWork()
{
    SqlTransaction work(QSqlDatabase::database(QStringLiteral("attendance"), false));
    showMessage(QStringLiteral("期間外"));
}

// The lines the platform writes into the program's log while it lives.
class LoggedLines {
public:
    LoggedLines() : m_before(qInstallMessageHandler(&LoggedLines::keep)) { lines().clear(); }
    ~LoggedLines() { qInstallMessageHandler(m_before); }
    static QStringList& lines()
    {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (QLatin1String(context.category) == QLatin1String("velmora.database"))
            lines() << text;
    }
    QtMessageHandler m_before;
};

} // namespace

TEST_P(TransactionTest, AQuestionOrMessageWhileAUnitOfWorkIsOpenFailsTheTest)
{
    // Another program's unit of work would wait for the user's answer.
    EXPECT_NONFATAL_FAILURE(tellInsideAUnitOfWork(), "while a unit of work is open");
    {
        SqlTransaction work(ctx.attendance);
        work.commit();
    }
    showMessage(QStringLiteral("出席データ取込終了しました。"));
    EXPECT_EQ(dialogs.messages, (QStringList{"期間外", "出席データ取込終了しました。"}));
}

namespace {

// Another program's write, committed through a connection of its own.
void writeFromAnotherProgram(const QString& connectionString, const QString& gno)
{
    const QString name = QStringLiteral("another_program");
    runSql(openDatabase(connectionString, name), "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)", {gno, "A01"});
    closeDatabase(name);
}

// The busy cursor of a unit of work that waits: here it counts the times it is told, and then ends the read
// in the unit's way, so that a unit that waits does not wait out the turn limit.
class EndTheReadWhenShown : public TurnWait {
public:
    explicit EndTheReadWhenShown(QSqlQuery& read) : m_read(read), m_before(turnWait()) { setTurnWait(this); }
    ~EndTheReadWhenShown() override { setTurnWait(m_before); }
    void waiting(int) override
    {
        ++told;
        m_read.finish();
    }
    void waitOver() override {}

    int told = 0;

private:
    QSqlQuery& m_read;
    TurnWait* m_before;
};

// A routine that begins a unit of work while a read of its connection is still open.
void beginAUnitOfWorkWhileReading()
{
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("attendance"), false);
    QSqlQuery read = runSql(db, "SELECT Gno FROM 履修データ ORDER BY Gno");
    read.next();
    SqlTransaction work(db);
    work.commit();
}

} // namespace

// A read of the unit's own connection, begun before another program wrote, keeps its snapshot: on SQLite
// no wait could give the unit its turn while that read is open, so it is refused at once, however long
// the turn limit; the read goes on. PostgreSQL has no such wait: the unit gets its turn.
TEST_P(TransactionTest, AUnitOfWorkBesideAnOpenReadOfItsConnectionNeverWaitsForItsTurn)
{
    const QString select = "SELECT Gno FROM 履修データ ORDER BY Gno";
    for (const char* gno : {"1001", "1002", "1003"})
        runSql(ctx.attendance, "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)", {gno, "A01"});
    setTurnLimit(ctx.attendance, kTurnLimitMilliseconds);
    QSqlQuery read = runSql(ctx.attendance, select);
    ASSERT_TRUE(read.next());
    writeFromAnotherProgram(ctx.attendanceConnectionString, "2001");

    const bool sqlite = engine() == Engine::SQLite;
    EndTheReadWhenShown cursor(read);
    const LoggedLines log;
    std::optional<QString> refusal;
    ::testing::TestPartResultArray testBuildFailures;
    {
        const ::testing::ScopedFakeTestPartResultReporter intercept(&testBuildFailures);
        try {
            SqlTransaction work(ctx.attendance);
            runSql(ctx.attendance, "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)", {"3001", "A01"});
            work.commit();
        } catch (const Failure& failure) {
            refusal = failure.message();
        }
    }
    EXPECT_EQ(cursor.told, 0);
    if (sqlite) {
        EXPECT_EQ(refusal, kDatabaseBusyMessage);
        EXPECT_TRUE(LoggedLines::lines().join('\n').contains(select)) << LoggedLines::lines().join('\n').toStdString();
        // The test build's check (see the next test) fired too.
        ASSERT_EQ(testBuildFailures.size(), 1);
        EXPECT_TRUE(QString::fromUtf8(testBuildFailures.GetTestPartResult(0).message()).contains(select));
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read.value(0).toString(), "1002");
    } else {
        EXPECT_FALSE(refusal) << refusal->toStdString();
        EXPECT_EQ(testBuildFailures.size(), 0);
    }
    read.finish();
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 履修データ WHERE Gno = '3001'"), sqlite ? 0 : 1);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 履修データ"), sqlite ? 4 : 5);
}

// Test builds fail a test that begins a unit of work while a read of its connection is open, another
// program's write or not, where the engine shows it (SQLite; see Database.h). A statement read to its end,
// finished or never run is no open read.
TEST_P(TransactionTest, AUnitOfWorkBegunWhileAReadOfItsConnectionIsOpenFailsTheTest)
{
    const QString select = "SELECT Gno FROM 履修データ ORDER BY Gno";
    for (const char* gno : {"1001", "1002"})
        runSql(ctx.attendance, "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)", {gno, "A01"});
    if (engine() == Engine::SQLite)
        EXPECT_NONFATAL_FAILURE(beginAUnitOfWorkWhileReading(), "while a read of its connection is open");

    QSqlQuery toItsEnd = runSql(ctx.attendance, select);
    while (toItsEnd.next()) {
    }
    QSqlQuery& cached = cachedStatement(ctx.attendance, select);
    execPrepared(cached, {});
    ASSERT_TRUE(cached.next());
    cached.finish();
    const QSqlQuery neverRun = prepareSql(ctx.attendance, select);
    SqlTransaction work(ctx.attendance);
    runSql(ctx.attendance, "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)", {"1003", "A01"});
    work.commit();
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 履修データ"), 3);
}

// A refusal the office's words explain shows those words alone; the server's own line goes to the log.
TEST_P(TransactionTest, ARefusalThatSaysWhyLeavesTheServersLineToTheLog)
{
    const QString insert = "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)";
    std::optional<HeldDatabase> held;
    std::optional<ReadOnlyDatabase> readOnly;
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString shown;
    } cases[] = {
        {"another program holds the table",
         [&] { held.emplace(ctx.attendanceConnectionString, QStringLiteral("履修データ"), ctx.attendance); },
         kDatabaseBusyMessage},
        {"read-only", [&] { readOnly.emplace(ctx, engine()); },
         QStringLiteral("データベースが読み取り専用のため、書き込めませんでした。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const LoggedLines log;
        try {
            SqlTransaction work(ctx.attendance);
            runSql(ctx.attendance, insert, {"1", "A01"});
            work.commit();
            ADD_FAILURE() << "the write went through";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), c.shown);
        }
        EXPECT_FALSE(LoggedLines::lines().isEmpty());
        held.reset();
        if (readOnly)
            readOnly->writable();
        readOnly.reset();
    }
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 履修データ"), 0);
}
