#include "TestDatabases.h"
#include "common/PeriodTimesLoader.h"
#include "common/schema/Schema.h"
#include "platform/ProgramStarter.h"
#include "platform/TextFile.h"
#include "platform/Values.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

using common::schema::DatabaseKind;
using platform::Engine;

namespace {

const QString kMaster = QStringLiteral("master");
const QString kAttendance = QStringLiteral("attendance");
const QString kAdmin = QStringLiteral("pg_admin");

struct DatabaseNames {
    QString master;
    QString attendance;
};

// PostgreSQL: one pair of databases per test process, made anew for every test as a copy of the templates.
DatabaseNames processDatabases()
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    return {QStringLiteral("vt_%1_m").arg(pid), QStringLiteral("vt_%1_a").arg(pid)};
}

QString onServer(const QString& database) { return postgresServer() + QStringLiteral(";Database=") + database; }

FreshDatabases onServer(const DatabaseNames& names) { return {onServer(names.master), onServer(names.attendance)}; }

bool& processDatabasesExist()
{
    static bool exist = false;
    return exist;
}

// A connection to the server's own database, which is never a test's; open until the process's databases
// are dropped, as opening a connection costs more than most statements a test runs.
QSqlDatabase admin() { return platform::openDatabase(onServer(QStringLiteral("postgres")), kAdmin); }

// Closes this process's connections to the databases, which cannot be dropped while they are open.
void closeConnectionsTo(const DatabaseNames& databases)
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QString database = QSqlDatabase::database(name, false).databaseName();
        if (database == databases.master || database == databases.attendance)
            platform::closeDatabase(name);
    }
}

// The tables of the database and, in the master database, the installation data.
void installSchema(const QSqlDatabase& db, DatabaseKind kind)
{
    common::schema::createSchema(db, kind);
    if (kind == DatabaseKind::Master)
        common::schema::writeInstallationData(db);
}

// A digest of what the schema routine and the installation data make: the tables, indexes and rows they
// write on SQLite, and what PostgreSQL spells otherwise (the column types, the indexes SQLite alone has).
// Templates named by it are never those of an older schema.
QString schemaDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QString& text) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\n"));
    };
    for (const common::schema::TableDef& table : common::schema::tables()) {
        for (const common::schema::ColumnDef& column : table.columns)
            add(table.name + QLatin1Char('.') + column.name + QLatin1Char(' ')
                + platform::columnTypeName(column.type, Engine::PostgreSQL));
        for (const common::schema::IndexDef& index : table.indexes)
            add(index.name + (index.whereUpdatesSpareIt ? QStringLiteral(" on SQLite alone") : QString()));
    }
    const QString probe = QStringLiteral("schema_digest");
    for (const DatabaseKind kind : {DatabaseKind::Master, DatabaseKind::Attendance}) {
        {
            const QSqlDatabase db = platform::openDatabase(QStringLiteral("Provider=SQLite;Data Source=:memory:"),
                                                           probe, platform::OpenMode::Create);
            installSchema(db, kind);
            QSqlQuery objects =
                platform::runSql(db, QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"));
            while (objects.next())
                add(objects.value(0).toString() + QLatin1Char(' ') + objects.value(1).toString());
            for (const common::schema::TableDef& table : common::schema::tables()) {
                if (table.database != kind)
                    continue;
                QSqlQuery rows = platform::runSql(
                    db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(common::schema::sqlName(table.name)));
                while (rows.next())
                    for (int i = 0; i < rows.record().count(); ++i)
                        add(rows.value(i).isNull() ? QStringLiteral("<null>") : rows.value(i).toString());
            }
        }
        platform::closeDatabase(probe);
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// A template database, with what installSchema writes. Made under another name and renamed once whole, so a
// test process never copies a half-made one; nobody connects to it afterwards, as a database with a session
// on it cannot be copied.
void makeTemplate(const QString& name, DatabaseKind kind)
{
    const QString building = name + QStringLiteral("_building");
    platform::runSql(admin(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(building));
    platform::runSql(admin(), QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' "
                                             "LC_CTYPE 'C'")
                                  .arg(building));
    const QString connection = QStringLiteral("pg_template");
    installSchema(platform::openDatabase(onServer(building), connection), kind);
    platform::closeDatabase(connection);
    platform::runSql(admin(), QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(building));
    platform::runSql(admin(), QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
}

// Keeps the other test processes from making the templates of a schema while this one does; the lock goes
// with the admin session, also when the process dies.
class TemplateLock {
public:
    explicit TemplateLock(const QString& digest) : m_digest(digest)
    {
        platform::runSql(admin(), QStringLiteral("SELECT pg_advisory_lock(hashtext(?))"), {m_digest});
    }
    ~TemplateLock()
    {
        QSqlQuery unlock(admin());
        unlock.prepare(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"));
        unlock.addBindValue(m_digest);
        unlock.exec();
    }
    TemplateLock(const TemplateLock&) = delete;
    TemplateLock& operator=(const TemplateLock&) = delete;

private:
    QString m_digest;
};

bool templatesExist(const DatabaseNames& names)
{
    return platform::scalarSql(admin(), QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname IN (?, ?)"),
                               {names.master, names.attendance})
               .toInt()
           == 2;
}

// The templates of this schema, made by the first test process that needs them and used by every later one.
// They stay on the server, which is a throw-away one; a changed schema gets new ones beside them.
DatabaseNames templateDatabases()
{
    static const DatabaseNames names = [] {
        const QString digest = schemaDigest();
        const DatabaseNames wanted{QStringLiteral("vt_template_%1_m").arg(digest),
                                   QStringLiteral("vt_template_%1_a").arg(digest)};
        if (templatesExist(wanted))
            return wanted;
        const TemplateLock lock(digest);
        if (!templatesExist(wanted)) {
            // One left by a process that failed between the two is made again with the other.
            for (const QString& name : {wanted.master, wanted.attendance})
                platform::runSql(admin(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            makeTemplate(wanted.master, DatabaseKind::Master);
            makeTemplate(wanted.attendance, DatabaseKind::Attendance);
        }
        return wanted;
    }();
    return names;
}

// This process's pair, copied from the templates: no statement of the schema runs again. The copy takes the
// template's files as they are; the default strategy would write every page of it to the write-ahead log.
FreshDatabases installedPostgresDatabases()
{
    const DatabaseNames templates = templateDatabases();
    const DatabaseNames own = processDatabases();
    closeConnectionsTo(own);
    for (const auto& [name, source] :
         {std::pair{own.master, templates.master}, std::pair{own.attendance, templates.attendance}}) {
        platform::runSql(admin(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        platform::runSql(admin(),
                         QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, source));
    }
    processDatabasesExist() = true;
    return onServer(own);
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
    if (!processDatabasesExist())
        return;
    const DatabaseNames own = processDatabases();
    closeConnectionsTo(own);
    for (const QString& name : {own.master, own.attendance})
        platform::runSql(admin(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    platform::closeDatabase(kAdmin);
    processDatabasesExist() = false;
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
    const FreshDatabases fresh = processDatabasesExist() ? onServer(processDatabases()) : installedPostgresDatabases();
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
        const bool postgres = engine() == Engine::PostgreSQL;
        const FreshDatabases fresh =
            postgres ? installedPostgresDatabases() : createEmptyDatabases(engine(), folder.path());
        ctx.masterConnectionString = fresh.master;
        ctx.attendanceConnectionString = fresh.attendance;
        ctx.master =
            platform::openDatabase(fresh.master, kMaster, platform::OpenMode::Create, platform::DatabaseRole::Master);
        ctx.attendance = platform::openDatabase(fresh.attendance, kAttendance, platform::OpenMode::Create);
        if (!postgres) {
            installSchema(ctx.master, DatabaseKind::Master);
            installSchema(ctx.attendance, DatabaseKind::Attendance);
        }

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
