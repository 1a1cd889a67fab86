#include "TestDatabases.h"
#include "common/PeriodTimesLoader.h"
#include "common/schema/Schema.h"
#include "platform/ProgramStarter.h"
#include "platform/TextFile.h"
#include "platform/Values.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QFile>
#include <QSet>

using platform::Engine;

namespace {

const QString kMaster = QStringLiteral("master");
const QString kAttendance = QStringLiteral("attendance");

QString processTag() { return QString::number(QCoreApplication::applicationPid()); }

QSet<QString>& createdPostgresDatabases()
{
    static QSet<QString> created;
    return created;
}

// PostgreSQL: one pair of databases per test process (byte-wise "C" collation), emptied before each test.
QString ensurePostgresDatabase(const QString& suffix)
{
    const QString server = postgresServer();
    const QString name = QStringLiteral("vt_%1_%2").arg(processTag(), suffix);
    QSet<QString>& created = createdPostgresDatabases();
    if (!created.contains(name)) {
        {
            QSqlDatabase admin = platform::openDatabase(server + QStringLiteral(";Database=postgres"),
                                                        QStringLiteral("pg_admin"));
            QSqlQuery query(admin);
            query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            if (!query.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                           "LC_COLLATE 'C' LC_CTYPE 'C'")
                                .arg(name)))
                throw platform::Failure(query.lastError().text());
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pg_admin"));
        created.insert(name);
    }
    return server + QStringLiteral(";Database=") + name;
}

void emptyPostgres(const QString& connectionString, const QString& connectionName)
{
    QSqlDatabase db = platform::openDatabase(connectionString, connectionName);
    platform::runSql(db, QStringLiteral("DROP SCHEMA public CASCADE"));
    platform::runSql(db, QStringLiteral("CREATE SCHEMA public"));
}

void closeConnection(QSqlDatabase& db, const QString& name)
{
    db = QSqlDatabase();
    platform::closeDatabase(name);
}

} // namespace

void dropTestDatabases()
{
    if (createdPostgresDatabases().isEmpty())
        return;
    for (const QString& name : {kMaster, kAttendance})
        platform::closeDatabase(name);
    {
        QSqlDatabase admin = platform::openDatabase(postgresServer() + QStringLiteral(";Database=postgres"),
                                                    QStringLiteral("pg_admin"));
        QSqlQuery query(admin);
        for (const QString& name : createdPostgresDatabases())
            query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pg_admin"));
    createdPostgresDatabases().clear();
}

QString postgresServer() { return qEnvironmentVariable("VELMORA_TEST_PG"); }

std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

FreshDatabases createEmptyDatabases(Engine engine, const QString& folder)
{
    if (engine == Engine::SQLite) {
        QFile::remove(folder + QStringLiteral("/ZORODODDB.mdb"));
        QFile::remove(folder + QStringLiteral("/ZORODOD_D_DB.mdb"));
        return {QStringLiteral("Provider=SQLite;Data Source=%1/ZORODODDB.mdb").arg(folder),
                QStringLiteral("Provider=SQLite;Data Source=%1/ZORODOD_D_DB.mdb").arg(folder)};
    }
    FreshDatabases fresh{ensurePostgresDatabase(QStringLiteral("m")), ensurePostgresDatabase(QStringLiteral("a"))};
    emptyPostgres(fresh.master, kMaster);
    emptyPostgres(fresh.attendance, kAttendance);
    return fresh;
}

void DbTest::SetUp()
{
    if (engine() == Engine::PostgreSQL && postgresServer().isEmpty()) {
        if (qEnvironmentVariable("VELMORA_REQUIRE_PG") == QLatin1String("1"))
            FAIL() << "VELMORA_TEST_PG is not set";
        GTEST_SKIP() << "no PostgreSQL server (VELMORA_TEST_PG)";
    }
    ASSERT_TRUE(folder.isValid());
    platform::Clock::set(QDateTime(QDate(2026, 6, 15), QTime(9, 0, 0)));
    try {
        const FreshDatabases fresh = createEmptyDatabases(engine(), folder.path());
        ctx.masterConnectionString = fresh.master;
        ctx.attendanceConnectionString = fresh.attendance;
        ctx.master = platform::openDatabase(fresh.master, kMaster, platform::OpenMode::Create);
        ctx.attendance = platform::openDatabase(fresh.attendance, kAttendance, platform::OpenMode::Create);
        common::schema::createSchema(ctx.master, common::schema::DatabaseKind::Master);
        common::schema::createSchema(ctx.attendance, common::schema::DatabaseKind::Attendance);
        common::schema::writeInstallationData(ctx.master);

        // A program folder whose connection files name these databases, for windows that run the start-up frame.
        const QString programDir = folder.path() + QStringLiteral("/prg/exe");
        QDir().mkpath(programDir);
        platform::writeTextFile(programDir + QStringLiteral("/netdir.txt"), {fresh.master}, platform::TextEncoding::Cp932);
        platform::writeTextFile(programDir + QStringLiteral("/netdirD.txt"), {fresh.attendance},
                                platform::TextEncoding::Cp932);
        platform::setProgramFolder(programDir);
    } catch (const platform::Failure& failure) {
        FAIL() << "test databases: " << failure.message().toStdString();
    }
    common::LoadPeriodTimes(ctx);
    dialogs.messages.clear();
}

void DbTest::TearDown()
{
    closeConnection(ctx.master, kMaster);
    closeConnection(ctx.attendance, kAttendance);
    platform::setProgramFolder({});
    platform::Clock::reset();
    QDir::setCurrent(QDir::tempPath());
}

QSqlQuery DbTest::sql(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    try {
        return platform::runSql(db, statement, values);
    } catch (const platform::Failure& failure) {
        ADD_FAILURE() << statement.toStdString() << ": " << failure.message().toStdString();
        return QSqlQuery();
    }
}

int DbTest::count(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    QSqlQuery query = sql(db, statement, values);
    return query.isActive() && query.next() ? query.value(0).toInt() : -1;
}

void DbTest::failOnInsert(const QSqlDatabase& db, const QString& table, const QString& column, const QString& card,
                            const QString& name)
{
    // Test-only DDL: the card is a fixed test literal.
    if (engine() == platform::Engine::SQLite) {
        sql(db, QStringLiteral("CREATE TRIGGER %4 BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                    .arg(table, column, card, name));
    } else {
        sql(db, QStringLiteral("CREATE FUNCTION %3() RETURNS trigger AS $$ BEGIN "
                               "IF NEW.%1 = '%2' THEN RAISE EXCEPTION 'injected failure'; END IF; RETURN NEW; "
                               "END $$ LANGUAGE plpgsql")
                    .arg(column.toLower(), card, name));
        sql(db, QStringLiteral("CREATE TRIGGER %2 BEFORE INSERT ON %1 FOR EACH ROW "
                               "EXECUTE FUNCTION %2()")
                    .arg(table, name));
    }
}
