/*
 * Builds the benchmark's databases, fills them with the synthetic school and times two pieces of
 * work: reading the day's reader files and authenticating the day's lessons. Each piece is also
 * timed against references that write the same rows into a scratch database: row by row through
 * Qt, through a NativeWriter, and, for the authentication, as a replay of each lesson's recorded
 * table changes. Everything runs on one AppContext inside m_state and on backup tables kept beside
 * the real ones. prepare must run first; each timed run expects its matching reset beforehand.
 * Rows, encodings and the row-by-row reference are worked out on first use and cached.
 */
#include "Workloads.h"

#include "NativeLimit.h"
#include "OldWay.h"
#include "common/PeriodTimesLoader.h"
#include "common/TouchRecording.h"
#include "common/schema/Schema.h"
#include "platform/TextFile.h"
#include "platform/Values.h"
#include "rollgate/routines/LessonList.h"
#include "rollgate/routines/ReaderIntake.h"
#include "rollgate/routines/ReaderLines.h"
#include "rollgate/routines/RejectedLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <ctime>

namespace bench {

namespace {

using platform::Engine;
using platform::runSql;

// The raw touch table the intake fills, and the authenticated table, which also holds the history
// of earlier days, so reads of it filter on the benchmark day.
const QString kRawTable = QStringLiteral("出席データ");
const QString kAuthenticatedTable = QStringLiteral("出席認証データ");

// Tables an authentication changes, each with the copy it is reset from.
struct Backup {
    // The copy sits in the attendance database beside its table; prepare makes it with CREATE
    // TABLE AS right after writeSchool, and resetForAuthentication copies it back.
    QString table;
    QString copy;
};
const std::vector<Backup> kStatisticsBackups = {
    {QStringLiteral("出欠状況データ"), QStringLiteral("bench_bak_window")},
    {QStringLiteral("出欠状況科目ファイル"), QStringLiteral("bench_bak_subject_window")},
    {QStringLiteral("科目別出欠状況データ"), QStringLiteral("bench_bak_tally")},
    {QStringLiteral("履修データ"), QStringLiteral("bench_bak_registration")},
};
// The raw table as one finished intake leaves it; made once by ensureRawBackup and also the source
// of the rows the intake references insert.
const QString kRawBackup = QStringLiteral("bench_bak_raw");

// Example: 1,500,000,000 ns elapsed gives 1.5 seconds.
double seconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e9; }

// CPU time of the whole process, all threads, as the clock reports it; only the difference between
// two readings is used.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// The CPU time of these processes of this machine so far (the scheduler's count, in nanoseconds); a process
// that cannot be read (a server elsewhere) counts nothing.
double processesCpuSeconds(const std::vector<int>& processes)
{
    double total = 0;
    for (const int process : processes) {
        // The first field of schedstat is the time spent running, in nanoseconds, so "2500000000
        // …" adds 2.5 seconds; an empty file gives an empty first field, which converts to 0.
        QFile file(QStringLiteral("/proc/%1/schedstat").arg(process));
        if (process > 0 && file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

// Progress that does nothing, so no display work enters the measured intake.
class QuietIntakeProgress : public rollgate::IntakeProgress {
public:
    void showStatus(const QString&) override {}
    void keepAlive() override {}
};

// Progress that does nothing, so no display work enters the measured authentication.
class QuietAuthenticationProgress : public rollgate::AuthenticationProgress {
public:
    void begin() override {}
    void show(int) override {}
    void reset() override {}
};

QString sqlName(const QString& name) { return common::schema::sqlName(name); }

// Joins every column's text, each followed by the unit separator 0x1f; a null becomes 0x01, so a
// null and an empty string give different keys. Rows with equal values give equal keys, which is
// why readTable counts keys rather than storing them once.
QString rowKey(const QSqlQuery& query, int columns)
{
    QString key;
    for (int i = 0; i < columns; ++i) {
        const QVariant value = query.value(i);
        key += value.isNull() ? QStringLiteral("\x01") : value.toString();
        key += QChar(0x1f);
    }
    return key;
}

// A null or non-numeric result gives 0.
int scalarInt(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    return platform::scalarSql(db, sql, values).toInt();
}

} // namespace

// The start readings for CPU and server CPU are taken before the wall timer starts, so their own
// cost falls outside the measured wall time.
Stopwatch::Stopwatch(std::vector<int> serverProcesses)
    : m_cpu(processCpuSeconds()), m_servers(std::move(serverProcesses)), m_serverCpu(processesCpuSeconds(m_servers))
{
    m_wall.start();
}

// Wall time, this process's CPU time and the listed servers' CPU time, each counted from
// construction; a watch made with no server processes reports 0 for the servers.
Timing Stopwatch::elapsed() const
{
    const double wall = seconds(m_wall);
    return {wall, processCpuSeconds() - m_cpu, processesCpuSeconds(m_servers) - m_serverCpu};
}

// Works through the maintenance database "postgres" under the connection name bench_pg_admin,
// drops any same-named leftover and creates the database with C collation and ctype. Returns the
// server string extended with the new database's name.
QString createPostgresDatabase(const QString& server, const QString& name)
{
    const QString admin = QStringLiteral("bench_pg_admin");
    {
        // The handle lives only inside this block, so it is gone before the connection is closed
        // by name below.
        QSqlDatabase db = platform::openDatabase(server + QStringLiteral(";Database=postgres"), admin);
        runSql(db, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        runSql(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                       .arg(name));
    }
    platform::closeDatabase(admin);
    return server + QStringLiteral(";Database=") + name;
}

// The same admin connection as createPostgresDatabase; closeDatabase runs whether or not the drop
// succeeded.
void dropPostgresDatabase(const QString& server, const QString& name)
{
    const QString admin = QStringLiteral("bench_pg_admin");
    try {
        QSqlDatabase db = platform::openDatabase(server + QStringLiteral(";Database=postgres"), admin);
        runSql(db, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    } catch (const platform::Failure&) {
        // Left behind on a server that is going away anyway.
    }
    platform::closeDatabase(admin);
}

// Returns master, attendance and scratch connection strings in that order. For PostgreSQL the
// names are vbench_<pid>_<prefix><role>, e.g. pid 4321 and prefix "a" give vbench_4321_am,
// vbench_4321_aa and vbench_4321_ax.
BenchDatabases createBenchDatabases(Engine engine, const QString& folder, const QString& subfolder,
                                    const QString& server, const QString& prefix, QStringList& created)
{
    if (engine == Engine::SQLite) {
        const QString dir = folder + u'/' + subfolder;
        // The SQLite folder is wiped and made again, so a run never starts on an earlier run's
        // files.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        return {QStringLiteral("Provider=SQLite;Data Source=%1/ZORODODDB.mdb").arg(dir),
                QStringLiteral("Provider=SQLite;Data Source=%1/ZORODOD_D_DB.mdb").arg(dir),
                QStringLiteral("Provider=SQLite;Data Source=%1/scratch.db").arg(dir)};
    }
    QStringList names;
    for (const QString& role : {QStringLiteral("m"), QStringLiteral("a"), QStringLiteral("x")})
        names << QStringLiteral("vbench_%1_%2%3").arg(QCoreApplication::applicationPid()).arg(prefix, role);
    // The names go into created before any database is made, so they are listed for dropping even
    // when a creation throws.
    created << names;
    return {createPostgresDatabase(server, names[0]), createPostgresDatabase(server, names[1]),
            createPostgresDatabase(server, names[2])};
}

// ---- Measuring what a piece of work writes -------------------------------------------------------

struct EngineBench::Snapshot {
    // where and values restrict the read; rows counts how often each row key occurs; ordered keeps
    // each row's key and values in read order, filled only when values are kept.
    struct Table {
        QString name;
        bool master = false;
        QString where;
        QVariantList values;
        QStringList columns;
        QHash<QString, int> rows;
        std::vector<std::pair<QString, QVariantList>> ordered;
    };
    std::vector<Table> tables;
    // The raw table's row count at the start of a measurement.
    int rawRows = 0;
};

namespace {

// Adds to table.rows rather than replacing it, so each call needs a fresh Table. Column names are
// taken from the result, so they follow the engine's own spelling.
void readTable(const QSqlDatabase& db, EngineBench::Snapshot::Table& table, bool keepValues)
{
    auto query = runSql(db, QStringLiteral("SELECT * FROM %1%2").arg(sqlName(table.name), table.where), table.values);
    const QSqlRecord record = query.record();
    const int columns = record.count();
    table.columns.clear();
    for (int i = 0; i < columns; ++i)
        table.columns << record.fieldName(i);
    while (query.next()) {
        const QString key = rowKey(query, columns);
        ++table.rows[key];
        if (keepValues) {
            QVariantList values;
            for (int i = 0; i < columns; ++i)
                values << query.value(i);
            table.ordered.emplace_back(key, values);
        }
    }
}

} // namespace

// ---- Set-up --------------------------------------------------------------------------------------

EngineBench::EngineBench(Engine engine, const QString& folder, const QString& postgresServer, const QString& name)
    : m_engine(engine), m_folder(folder), m_server(postgresServer), m_name(name),
      m_tag(QStringLiteral("%1%2_%3").arg(name, engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"))
                .arg(QCoreApplication::applicationPid()))
{
}

// Writers and database handles are released first, so that closing the named connections finds
// nothing still holding them; only then are the PostgreSQL databases dropped.
EngineBench::~EngineBench()
{
    m_native.reset();
    m_fair.reset();
    m_scratch = QSqlDatabase();
    m_state.context.master = QSqlDatabase();
    m_state.context.attendance = QSqlDatabase();
    for (const QString& role : {QStringLiteral("master"), QStringLiteral("attendance"), QStringLiteral("scratch")})
        platform::closeDatabase(QStringLiteral("bench_%1_%2").arg(m_tag, role));
    // VELMORA_BENCH_KEEP=1 leaves them for a look afterwards, as it leaves the working folder.
    if (qEnvironmentVariable("VELMORA_BENCH_KEEP") != QLatin1String("1"))
        for (const QString& name : m_postgresDatabases)
            dropPostgresDatabase(m_server, name);
}

QString EngineBench::label() const { return m_engine == Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"); }

QString EngineBench::versionText() const
{
    // Before prepare there is no connection to ask.
    if (!m_prepared)
        return label();
    const QSqlDatabase& db = m_state.context.attendance;
    if (m_engine == Engine::SQLite)
        return QStringLiteral("SQLite %1 (WAL, synchronous=NORMAL, file on disk)")
            .arg(platform::scalarSql(db, QStringLiteral("SELECT sqlite_version()")).toString());
    return QStringLiteral("PostgreSQL %1 (fsync=%2, synchronous_commit=%3, shared_buffers=%4) over TCP 127.0.0.1")
        .arg(platform::scalarSql(db, QStringLiteral("SHOW server_version")).toString(),
             platform::scalarSql(db, QStringLiteral("SHOW fsync")).toString(),
             platform::scalarSql(db, QStringLiteral("SHOW synchronous_commit")).toString(),
             platform::scalarSql(db, QStringLiteral("SHOW shared_buffers")).toString());
}

// Runs once; later calls return at once. Order matters: schemas before data, installation data
// only in master, both schemas in scratch so it can take rows of either kind, backups after
// writeSchool so every authentication starts from the state writeSchool left.
void EngineBench::prepare(const School& school, const std::vector<QStringList>& files, const QString& terminalsFolder)
{
    if (m_prepared)
        return;
    QElapsedTimer timer;
    timer.start();
    m_school = &school;
    m_files = files;
    m_terminalsFolder = terminalsFolder;

    const BenchDatabases databases =
        createBenchDatabases(m_engine, m_folder, m_name + QStringLiteral("sqlite"), m_server, m_name, m_postgresDatabases);
    const QString& master = databases.master;
    const QString& attendance = databases.attendance;
    const QString& scratch = databases.scratch;
    common::AppContext& ctx = m_state.context;
    ctx.masterConnectionString = master;
    ctx.attendanceConnectionString = attendance;
    ctx.master = platform::openDatabase(master, QStringLiteral("bench_%1_master").arg(m_tag), platform::OpenMode::Create);
    ctx.attendance =
        platform::openDatabase(attendance, QStringLiteral("bench_%1_attendance").arg(m_tag), platform::OpenMode::Create);
    m_scratchConnection = scratch;
    m_scratch = platform::openDatabase(scratch, QStringLiteral("bench_%1_scratch").arg(m_tag), platform::OpenMode::Create);
    common::schema::createSchema(ctx.master, common::schema::DatabaseKind::Master);
    common::schema::createSchema(ctx.attendance, common::schema::DatabaseKind::Attendance);
    common::schema::writeInstallationData(ctx.master);
    common::schema::createSchema(m_scratch, common::schema::DatabaseKind::Master);
    common::schema::createSchema(m_scratch, common::schema::DatabaseKind::Attendance);

    writeSchool(school, ctx, terminalsFolder);
    for (const Backup& backup : kStatisticsBackups)
        runSql(ctx.attendance,
               QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2").arg(backup.copy, sqlName(backup.table)));
    // Every authenticated row in the database at this point is history from before the benchmark
    // day.
    m_historyRows = scalarInt(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ"));
    // The intake needs the reader settings loaded; without them prepare stops here.
    if (!rollgate::loadReaderSettings(m_state))
        throw platform::Failure(QStringLiteral("期 has no row"));
    common::LoadPeriodTimes(ctx);

    // The engine-limit rows of the intake: one raw row per reader line.
    for (const QStringList& file : files) {
        for (const QString& line : file) {
            const QStringList fields = line.split(u',');
            const QString stamp = fields.at(0);
            const rollgate::ReaderStamp read = *rollgate::readStamp(stamp);
            const QString time = read.time;
            const QTime t = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
            int period = 0;
            for (int p = 1; p <= common::kPeriodsPerDay && period == 0; ++p)
                if (t <= ctx.periods.end[p])
                    period = p;
            m_baselineRawRows.push_back({fields.at(1), read.date, period, fields.at(2), time,
                                         QStringLiteral(""), 1, QStringLiteral("")});
        }
    }
    // An empty list tidies every database, so the first timed run does not pay for the bulk writes
    // above.
    tidy({});
    m_prepared = true;
    m_preparationSeconds = seconds(timer);
}

// Between runs: SQLite folds its WAL back into the file; PostgreSQL clears dead rows and refreshes the
// planner's statistics, as its autovacuum would have done between two school days.
void EngineBench::tidy(const QStringList& tables)
{
    common::AppContext& ctx = m_state.context;
    // SQLite ignores the list and checkpoints all three files.
    if (m_engine == Engine::SQLite) {
        for (const QSqlDatabase& db : {ctx.master, ctx.attendance, m_scratch})
            runSql(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return;
    }
    // An empty list means every table of all three databases; a non-empty one names tables of the
    // attendance database only, all in one statement, e.g. {kRawTable} gives one VACUUM ANALYZE of
    // the raw table.
    if (tables.isEmpty()) {
        for (const QSqlDatabase& db : {ctx.master, ctx.attendance, m_scratch})
            runSql(db, QStringLiteral("VACUUM ANALYZE"));
        return;
    }
    QStringList names;
    for (const QString& table : tables)
        names << sqlName(table);
    runSql(ctx.attendance, QStringLiteral("VACUUM ANALYZE %1").arg(names.join(QStringLiteral(", "))));
}

// The work about to run shows its texts to this engine's seam.
void EngineBench::listen()
{
    // Clearing the shown texts leaves only this run's messages, which ensureRawBackup reports when
    // an intake fails.
    platform::installDialogs(&m_dialogs);
    m_dialogs.shown.clear();
}

// ---- Reader intake -------------------------------------------------------------------------------

void EngineBench::resetForIntake()
{
    runSql(m_state.context.attendance, QStringLiteral("DELETE FROM 出席データ"));
    // The intake remembers what it stored of each file and would skip the same files read again.
    if (platform::tableExists(m_state.context.attendance, QStringLiteral("取込済み読取ファイル")))
        runSql(m_state.context.attendance, QStringLiteral("DELETE FROM 取込済み読取ファイル"));
    // Room index 0 writes into room1, index 1 into room2, and so on, in the Cp932 encoding.
    for (int room = 0; room < static_cast<int>(m_files.size()); ++room) {
        const QString folder = QStringLiteral("%1/room%2").arg(m_terminalsFolder).arg(room + 1);
        QDir().mkpath(folder);
        platform::writeTextFile(folder + u'/' + rollgate::kReaderFileName, m_files[room], platform::TextEncoding::Cp932);
    }
    // Lines rejected by an earlier run would otherwise stay in the file.
    QFile::remove(rollgate::rejectedLinesPath());
    // Only the raw table changed, so only it is tidied.
    tidy({kRawTable});
    listen();
}

// The service and progress objects exist before the watch starts, so their set-up is not timed;
// only the attendance connection's server process is counted.
Timing EngineBench::intake(rollgate::IntakeResult& result)
{
    rollgate::FtpReaderFileService readers;
    QuietIntakeProgress progress;
    const Stopwatch watch(serverProcesses({m_state.context.attendance}));
    result = rollgate::ImportReaderTouches(m_state, rollgate::kUsbWord, readers, progress);
    return watch.elapsed();
}

Timing EngineBench::intakeOldWay(int& lines)
{
    // The period times are reloaded so periodOf below uses the current ones.
    common::AppContext& ctx = m_state.context;
    common::LoadPeriodTimes(ctx);
    const auto format = rollgate::readReaderFormat(ctx.master);
    if (!format)
        throw platform::Failure(rollgate::kReaderFormatMessage);
    const rollgate::TouchLineReader reader(ctx, *format);
    // The first room's lines, split as the intake splits them; every line of the day carries its subject.
    struct Line {
        QString card, date, time, subject;
        int period = 0;
    };
    std::vector<Line> slice;
    // The lines go through Cp932 bytes and back so they split exactly as the intake splits a file
    // it reads.
    for (const rollgate::RawLine& raw :
         rollgate::splitLines(platform::encodeLines(m_files[0], platform::TextEncoding::Cp932))) {
        const QStringList fields = raw.text->split(u',');
        // Fields are taken at the positions the reader format names, not at fixed positions.
        const QString stamp = *rollgate::fieldAt(fields, format->ymd);
        const rollgate::ReaderStamp read = *rollgate::readStamp(stamp);
        const QString time = read.time;
        slice.push_back({*rollgate::fieldAt(fields, format->gno), read.date, time,
                         *rollgate::fieldAt(fields, format->kamoku), reader.periodOf(time)});
    }
    // Parsing ends before the watch starts; only the RecordTouch calls are timed.
    lines = static_cast<int>(slice.size());
    // One touch at a time, each statement committed on its own.
    const Stopwatch watch(serverProcesses({ctx.attendance}));
    for (const Line& line : slice)
        common::RecordTouch(ctx, line.card, line.date, line.time, common::TouchMode::ReaderTouch, line.period,
                            line.subject);
    return watch.elapsed();
}

// SQLite runs inside this process, so it gets no server processes and its work counts in this
// process's CPU time.
std::vector<int> EngineBench::serverProcesses(const std::vector<QSqlDatabase>& connections) const
{
    std::vector<int> processes;
    if (m_engine == Engine::PostgreSQL)
        for (const QSqlDatabase& db : connections)
            processes.push_back(platform::scalarSql(db, QStringLiteral("SELECT pg_backend_pid()")).toInt());
    return processes;
}

// Made on first use and kept; it writes into the scratch database.
NativeWriter& EngineBench::native()
{
    if (!m_native)
        m_native = std::make_unique<NativeWriter>(platform::parseConnectionString(m_scratchConnection));
    return *m_native;
}

// One transaction around every table, one prepared INSERT per table run once per row; columns a,
// b, c give INSERT INTO t (a, b, c) VALUES (?, ?, ?). Each row must list its values in the order
// of table.columns.
void insertThroughQt(const QSqlDatabase& db, const std::vector<TableRows>& tables)
{
    platform::SqlTransaction transaction(db);
    for (const TableRows& table : tables) {
        QStringList names;
        for (const QString& column : table.columns)
            names << sqlName(column);
        QSqlQuery insert = platform::prepareSql(
            db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(sqlName(table.table), names.join(QStringLiteral(", ")),
                                QStringList(table.columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        for (const QVariantList& row : table.rows)
            platform::execPrepared(insert, row);
    }
    transaction.commit();
}

// Cached; the first call may run a whole intake through ensureRawBackup. The rows come from the
// backup in read order but carry the raw table's name, so inserts go to the raw table.
const TableRows& EngineBench::intakeWrittenRows()
{
    if (!m_intakeRows) {
        ensureRawBackup();
        Snapshot::Table table{kRawBackup, false, {}, {}, {}, {}, {}};
        readTable(m_state.context.attendance, table, true);
        TableRows rows{kRawTable, table.columns, {}};
        for (auto& [key, values] : table.ordered)
            rows.rows.push_back(std::move(values));
        m_intakeRows = std::move(rows);
    }
    return *m_intakeRows;
}

void EngineBench::resetForIntakeBaseline()
{
    // Called first so any intake it sets off runs here, outside the timing.
    intakeWrittenRows();
    runSql(m_scratch, QStringLiteral("DELETE FROM %1").arg(sqlName(kRawTable)));
    if (m_engine == Engine::SQLite)
        runSql(m_scratch, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    else
        runSql(m_scratch, QStringLiteral("VACUUM ANALYZE %1").arg(sqlName(kRawTable)));
}

// Inserts the intake's rows into the scratch database one by one through Qt, in a single
// transaction.
Timing EngineBench::intakeBaseline()
{
    const Stopwatch watch(serverProcesses({m_scratch}));
    insertThroughQt(m_scratch, {intakeWrittenRows()});
    return watch.elapsed();
}

Timing EngineBench::intakeRealLimit()
{
    // Encoded once and kept; later calls time only the write.
    if (!m_intakeEncoded)
        m_intakeEncoded = std::make_unique<EncodedUnit>(native().encodeInserts({intakeWrittenRows()}));
    return native().write(*m_intakeEncoded);
}

// ---- Lesson authentication -----------------------------------------------------------------------

void EngineBench::ensureRawBackup()
{
    // The intake runs once per bench; later resets reuse its result.
    if (m_rawBackedUp)
        return;
    resetForIntake();
    rollgate::IntakeResult result;
    intake(result);
    if (result.end != rollgate::IntakeEnd::Finished)
        throw platform::Failure(QStringLiteral("the intake did not finish: %1").arg(m_dialogs.shown.join(u'|')));
    common::AppContext& ctx = m_state.context;
    // A backup left by an earlier preparation of the same database is replaced.
    if (platform::tableExists(ctx.attendance, kRawBackup))
        runSql(ctx.attendance, QStringLiteral("DROP TABLE %1").arg(kRawBackup));
    runSql(ctx.attendance, QStringLiteral("CREATE TABLE %1 AS SELECT * FROM 出席データ").arg(kRawBackup));
    m_rawRowsAfterIntake = scalarInt(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ"));
    m_lessons.clear();
    // The periods come back as text and are turned into numbers here.
    for (const rollgate::ImportedLesson& lesson : rollgate::LoadImportedLessons(ctx))
        m_lessons.push_back({lesson.date, lesson.period.toInt(), lesson.subject});
    m_rawBackedUp = true;
}

// The backup was made with SELECT *, so its columns come in the table's order and INSERT … SELECT
// * lines up.
void EngineBench::restore(const QString& table, const QString& backup)
{
    const QSqlDatabase& db = m_state.context.attendance;
    runSql(db, QStringLiteral("DELETE FROM %1").arg(sqlName(table)));
    runSql(db, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(sqlName(table), backup));
}

// The raw table, the day's authenticated rows and the statistics return to their state before the
// day's authentication, in one transaction, so a failure leaves the attendance database unchanged.
void EngineBench::resetForAuthentication()
{
    ensureRawBackup();
    common::AppContext& ctx = m_state.context;
    {
        platform::SqlTransaction transaction(ctx.attendance);
        restore(kRawTable, kRawBackup);
        // Only the benchmark day's rows go; the history of earlier days stays.
        runSql(ctx.attendance, QStringLiteral("DELETE FROM 出席認証データ WHERE Sdate = ?"),
               {platform::values::toShortDate(m_school->day)});
        for (const Backup& backup : kStatisticsBackups)
            restore(backup.table, backup.copy);
        transaction.commit();
    }
    // The spare cards are removed from the master so it lacks them again as writeSchool left it,
    // whatever an earlier run added.
    for (const QString& card : m_school->spareCards)
        runSql(ctx.master, QStringLiteral("DELETE FROM 学生マスター WHERE Gno = ?"), {card});
    QStringList tables{kRawTable, kAuthenticatedTable};
    for (const Backup& backup : kStatisticsBackups)
        tables << backup.table;
    tidy(tables);
    listen();
}

// Each lesson is passed as both ends of the range, so each call covers exactly one lesson;
// completed counts the calls whose outcome was Completed. Both connections' server processes are
// counted.
Timing EngineBench::authenticate(const std::vector<rollgate::LessonKey>& lessons, int& completed)
{
    QuietAuthenticationProgress progress;
    completed = 0;
    const Stopwatch watch(serverProcesses({m_state.context.attendance, m_state.context.master}));
    for (const rollgate::LessonKey& lesson : lessons)
        if (rollgate::AuthenticateLesson(m_state.context, lesson, lesson, progress)
            == rollgate::AuthenticationOutcome::Completed)
            ++completed;
    return watch.elapsed();
}

// The row-by-row reference, over the same lessons and the same server processes.
Timing EngineBench::authenticateOldWay(const std::vector<rollgate::LessonKey>& lessons)
{
    const Stopwatch watch(serverProcesses({m_state.context.attendance, m_state.context.master}));
    for (const rollgate::LessonKey& lesson : lessons)
        authenticateLessonOldWay(m_state.context, lesson);
    return watch.elapsed();
}

// Records counts only: the day's authenticated rows, the whole statistics tables, the student
// master and the number of raw rows. endMeasuringWrites must follow.
void EngineBench::beginMeasuringWrites()
{
    m_before = std::make_unique<Snapshot>();
    const QString day = platform::values::toShortDate(m_school->day);
    m_before->tables.push_back({kAuthenticatedTable, false, QStringLiteral(" WHERE Sdate = ?"), {day}, {}, {}, {}});
    for (const Backup& backup : kStatisticsBackups)
        m_before->tables.push_back({backup.table, false, {}, {}, {}, {}, {}});
    m_before->tables.push_back({QStringLiteral("学生マスター"), true, {}, {}, {}, {}, {}});
    for (Snapshot::Table& table : m_before->tables)
        readTable(table.master ? m_state.context.master : m_state.context.attendance, table, false);
    m_before->rawRows = scalarInt(m_state.context.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ"));
}

// A row counts as written when no unused row with the same key is left from before: with key K
// twice before and three times after, one K is written. A changed row appears as a new row;
// deletions are recorded only as the drop in the raw row count.
void EngineBench::endMeasuringWrites()
{
    WrittenRows written;
    for (Snapshot::Table& before : m_before->tables) {
        Snapshot::Table after{before.name, before.master, before.where, before.values, {}, {}, {}};
        readTable(before.master ? m_state.context.master : m_state.context.attendance, after, true);
        TableRows rows{before.name, after.columns, {}};
        for (const auto& [key, values] : after.ordered) {
            auto found = before.rows.find(key);
            if (found != before.rows.end() && found.value() > 0)
                --found.value();
            else
                rows.rows.push_back(values);
        }
        if (!rows.rows.empty())
            written.tables.push_back(std::move(rows));
    }
    written.deleted = m_before->rawRows - scalarInt(m_state.context.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ"));
    m_written = std::move(written);
    m_before.reset();
}

// Cached; the first call resets and runs a full authentication of every imported lesson to find
// the rows it writes.
const WrittenRows& EngineBench::writtenRows()
{
    if (!m_written) {
        resetForAuthentication();
        beginMeasuringWrites();
        int completed = 0;
        authenticate(m_lessons, completed);
        endMeasuringWrites();
    }
    return *m_written;
}

void EngineBench::resetForAuthenticationBaseline()
{
    // Called first so any measuring run happens here; only the tables that received rows are
    // emptied in scratch.
    const WrittenRows& written = writtenRows();
    for (const TableRows& table : written.tables)
        runSql(m_scratch, QStringLiteral("DELETE FROM %1").arg(sqlName(table.table)));
    if (m_engine == Engine::SQLite) {
        runSql(m_scratch, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } else {
        QStringList names;
        for (const TableRows& table : written.tables)
            names << sqlName(table.table);
        runSql(m_scratch, QStringLiteral("VACUUM ANALYZE %1").arg(names.join(QStringLiteral(", "))));
    }
}

Timing EngineBench::authenticationBaseline()
{
    // The rows come from writtenRows before the watch starts.
    const WrittenRows& written = writtenRows();
    const Stopwatch watch(serverProcesses({m_scratch}));
    insertThroughQt(m_scratch, written.tables);
    return watch.elapsed();
}

Timing EngineBench::authenticationRealLimit()
{
    // Encoded once and kept; later calls time only the write.
    if (!m_authenticationEncoded)
        m_authenticationEncoded = std::make_unique<EncodedUnit>(native().encodeInserts(writtenRows().tables));
    return native().write(*m_authenticationEncoded);
}

// ---- The fair limit -----------------------------------------------------------------------------

namespace {

// A table the authentication changes, the columns that pick out one of its rows, and where it is.
struct KeyedTable {
    QString table;
    QStringList key;
    bool master = false;
    // A key picks one row; readKeyed fails on a key that occurs twice.
    bool dayOnly = false; // the authenticated rows: only the day's (its history is not read)
};

// recordFairLimit pairs before and after by position in this list, so entries must keep their
// order.
const std::vector<KeyedTable>& keyedTables()
{
    static const std::vector<KeyedTable> tables = {
        {kRawTable, {"Sgno", "Sdate", "Sjigen", "Skamoku"}},
        {kAuthenticatedTable, {"Sgno", "Sdate", "Sjigen", "Skamoku"}, false, true},
        {QStringLiteral("出欠状況データ"), {"gno", "kamoku"}},
        {QStringLiteral("出欠状況科目ファイル"), {"Jkamoku"}},
        {QStringLiteral("科目別出欠状況データ"), {"kamoku", "kbn", "Gno"}},
        {QStringLiteral("履修データ"), {"Gno", "Kamoku"}},
        {QStringLiteral("学生マスター"), {"Gno"}, true},
    };
    return tables;
}

// A table's rows by the text of their key, as read now.
struct KeyedRows {
    QStringList columns;
    // Position -1 when no column has the name.
    std::vector<int> key; // the key's columns, by position
    QHash<QString, QVariantList> rows;
};

// The same null marker as rowKey, so a null and an empty string stay different.
QString valueKey(const QVariant& value) { return value.isNull() ? QStringLiteral("\x01") : value.toString(); }

// Key columns are found by whole name without regard to case, so the engine's spelling of column
// names does not matter.
KeyedRows readKeyed(const QSqlDatabase& db, const KeyedTable& table, const QString& day)
{
    KeyedRows read;
    auto query = runSql(db, QStringLiteral("SELECT * FROM %1%2").arg(sqlName(table.table), table.dayOnly ? QStringLiteral(" WHERE Sdate = ?") : QString()),
                        table.dayOnly ? QVariantList{day} : QVariantList{});
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        read.columns << record.fieldName(i);
    for (const QString& column : table.key)
        read.key.push_back(static_cast<int>(read.columns.indexOf(QRegularExpression(
            QRegularExpression::escape(column), QRegularExpression::CaseInsensitiveOption))));
    while (query.next()) {
        QVariantList values;
        for (int i = 0; i < record.count(); ++i)
            values << query.value(i);
        QString key;
        for (const int at : read.key)
            key += valueKey(values[at]) + QChar(0x1f);
        if (read.rows.contains(key))
            throw platform::Failure(QStringLiteral("fair limit: %1 holds the key %2 twice").arg(table.table, key));
        read.rows.insert(key, values);
    }
    return read;
}

// Two nulls count as equal; a null never equals a non-null, even an empty one.
bool sameValue(const QVariant& a, const QVariant& b) { return a.isNull() == b.isNull() && (a.isNull() || a == b); }

// What turns the rows before into the rows after: new keys inserted, changed rows updated by key (the
// columns that changed in any of them), vanished keys deleted.
TableChange changeBetween(const KeyedTable& table, const KeyedRows& before, const KeyedRows& after)
{
    TableChange change{table.table, after.columns, {}, {}, {}, {}, {}};
    for (const int at : after.key)
        change.key << after.columns[at];
    // Changed columns are collected over all changed rows, so every update of the table sets the
    // same columns: if one row changed column 3 and another column 5, both carry values for 3 and
    // 5.
    std::vector<bool> changedColumn(size_t(after.columns.size()), false);
    std::vector<const QVariantList*> changedRows;
    for (auto row = after.rows.constBegin(); row != after.rows.constEnd(); ++row) {
        const auto old = before.rows.constFind(row.key());
        if (old == before.rows.constEnd()) {
            change.inserted.push_back(row.value());
            continue;
        }
        bool differs = false;
        for (qsizetype i = 0; i < row.value().size(); ++i)
            if (!sameValue(row.value()[i], old.value()[i])) {
                changedColumn[size_t(i)] = true;
                differs = true;
            }
        if (differs)
            changedRows.push_back(&row.value());
    }
    std::vector<int> set;
    for (int i = 0; i < static_cast<int>(changedColumn.size()); ++i)
        if (changedColumn[size_t(i)]) {
            set.push_back(i);
            change.changedColumns << after.columns[i];
        }
    // Each changed row lists the values of the changed columns first, then its key values.
    for (const QVariantList* row : changedRows) {
        QVariantList values;
        for (const int at : set)
            values << (*row)[at];
        for (const int at : after.key)
            values << (*row)[at];
        change.changed.push_back(values);
    }
    // A vanished row is given by its key values alone.
    for (auto row = before.rows.constBegin(); row != before.rows.constEnd(); ++row)
        if (!after.rows.contains(row.key())) {
            QVariantList key;
            for (const int at : before.key)
                key << row.value()[at];
            change.deleted.push_back(key);
        }
    return change;
}

} // namespace

struct EngineBench::FairLimit {
    std::unique_ptr<NativeWriter> master;
    std::unique_ptr<NativeWriter> attendance;
    // Each unit pairs the writer for the database it belongs to with the changes of one lesson.
    std::vector<std::pair<NativeWriter*, EncodedUnit>> units; // in the order the lessons come
};

// Both writers open the real master and attendance databases. After a reset, lessons are
// authenticated one at a time and all seven tables are reread after each, so each unit holds
// exactly one lesson's changes.
void EngineBench::recordFairLimit()
{
    auto fair = std::make_unique<FairLimit>();
    fair->master = std::make_unique<NativeWriter>(platform::parseConnectionString(m_state.context.masterConnectionString));
    fair->attendance =
        std::make_unique<NativeWriter>(platform::parseConnectionString(m_state.context.attendanceConnectionString));
    const QString day = platform::values::toShortDate(m_school->day);
    const auto readAll = [&] {
        std::vector<KeyedRows> rows;
        for (const KeyedTable& table : keyedTables())
            rows.push_back(readKeyed(table.master ? m_state.context.master : m_state.context.attendance, table, day));
        return rows;
    };
    resetForAuthentication();
    std::vector<KeyedRows> before = readAll();
    for (const rollgate::LessonKey& lesson : m_lessons) {
        int completed = 0;
        authenticate({lesson}, completed);
        std::vector<KeyedRows> after = readAll();
        std::vector<TableChange> master;
        std::vector<TableChange> attendance;
        for (size_t i = 0; i < keyedTables().size(); ++i) {
            TableChange change = changeBetween(keyedTables()[i], before[i], after[i]);
            if (!change.inserted.empty() || !change.changed.empty() || !change.deleted.empty())
                (keyedTables()[i].master ? master : attendance).push_back(std::move(change));
        }
        // Within a lesson the attendance changes come before the master changes; a lesson that
        // changed nothing adds no unit.
        if (!attendance.empty())
            fair->units.emplace_back(fair->attendance.get(), fair->attendance->encodeChanges(attendance));
        if (!master.empty())
            fair->units.emplace_back(fair->master.get(), fair->master->encodeChanges(master));
        before = std::move(after);
    }
    m_fair = std::move(fair);
}

Timing EngineBench::authenticationFairLimit()
{
    // Recording leaves the day authenticated, so the tables are reset to let the replay start from
    // the state the recording started from.
    if (!m_fair) {
        recordFairLimit();
        resetForAuthentication();
    }
    // Only the replay is timed, counting both writers' server processes.
    const Stopwatch watch({m_fair->attendance->serverProcess(), m_fair->master->serverProcess()});
    for (const auto& [writer, unit] : m_fair->units)
        writer->run(unit);
    return watch.elapsed();
}

// ---- The statistics against the row-by-row reference ---------------------------------------------

// Each table the day's authentication touches, as sorted rows, for a comparison of whole tables.
std::vector<QStringList> EngineBench::dayTables()
{
    // The day's authenticated rows, the raw table and the four statistics tables, in that order,
    // all read from the attendance database.
    std::vector<Snapshot::Table> tables;
    tables.push_back({kAuthenticatedTable, false, QStringLiteral(" WHERE Sdate = ?"),
                      {platform::values::toShortDate(m_school->day)}, {}, {}, {}});
    tables.push_back({kRawTable, false, {}, {}, {}, {}, {}});
    for (const Backup& backup : kStatisticsBackups)
        tables.push_back({backup.table, false, {}, {}, {}, {}, {}});
    std::vector<QStringList> result;
    for (Snapshot::Table& table : tables) {
        readTable(m_state.context.attendance, table, true);
        QStringList rows{table.name};
        for (const auto& [key, values] : table.ordered)
            rows << key;
        // The first entry is the table name, so sorting starts after it; rows are compared by
        // their rowKey text.
        std::sort(rows.begin() + 1, rows.end());
        result.push_back(std::move(rows));
    }
    return result;
}

QString EngineBench::differenceFromRowByRow()
{
    // The current tables are read first, since the reference run below overwrites them.
    std::vector<QStringList> measured = dayTables();
    // The row-by-row reference is made once, after a reset, and kept for later comparisons.
    if (!m_rowByRowTables) {
        resetForAuthentication();
        authenticateOldWay(m_lessons);
        m_rowByRowTables = dayTables();
    }
    QStringList differences;
    for (std::size_t i = 0; i < measured.size(); ++i) {
        const QStringList& got = measured[i];
        const QStringList& want = (*m_rowByRowTables)[i];
        if (got == want)
            continue;
        // Both lists are sorted, so this finds the first row where they part: got [T, a, b, c]
        // against want [T, a, x] stops at 2 and reports 3 rows against 2, [b] against [x].
        qsizetype first = 1;
        while (first < got.size() && first < want.size() && got[first] == want[first])
            ++first;
        differences << QStringLiteral("%1: %2 rows, row by row %3; first difference [%4] against [%5]")
                           .arg(got.front()).arg(got.size() - 1).arg(want.size() - 1)
                           .arg(first < got.size() ? got[first] : QString(), first < want.size() ? want[first] : QString())
                           .replace(QChar(0x1f), u'|');
    }
    // An empty text means every table matched.
    return differences.join(QStringLiteral("; "));
}

} // namespace bench
