#include "Database.h"
#include "EngineHandles.h"
#include "TestHook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(databaseLog, "velmora.database")

QHash<QString, QString> splitPairs(const QString& connectionString)
{
    QHash<QString, QString> pairs;
    for (const QString& part : connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        pairs.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return pairs;
}

QString requireKey(const QHash<QString, QString>& pairs, const QString& key)
{
    const QString value = pairs.value(key.toLower());
    if (value.isEmpty())
        throw Failure(QStringLiteral("接続文字列に %1 がありません").arg(key));
    return value;
}

// Why the engine refused, in words the office understands, for the refusals a user can do something about.
// SQLite gives its result code (an extended code carries the primary one in its low byte), PostgreSQL its
// five-character SQLSTATE.
QString reasonOf(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    const QString readOnly = QStringLiteral("データベースが読み取り専用のため、書き込めませんでした。");
    const QString& busy = kDatabaseBusyMessage;
    const QString full = QStringLiteral("ディスクがいっぱいのため、データベースに書き込めませんでした。");
    bool numeric = false;
    const int primary = code.toInt(&numeric) & 0xff;
    if (numeric && code.size() < 5) {
        switch (primary) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return busy;
        case 8: // SQLITE_READONLY
            return readOnly;
        case 13: // SQLITE_FULL
            return full;
        default:
            return {};
        }
    }
    if (code == QLatin1String("25006"))
        return readOnly;
    if (code == QLatin1String("42501"))
        return QStringLiteral("データベースへの書き込みが許可されていません。");
    if (code == QLatin1String("55P03") || code == QLatin1String("40001") || code == QLatin1String("40P01")
        || code == QLatin1String("57014"))
        return busy;
    if (code.startsWith(QLatin1String("53")))
        return full;
    return {};
}

} // namespace

// A statement's error without its bound values, which may hold personal data. Where the office's words say
// why, the server's own line goes to the program's log only.
QString describeSqlError(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString reason = reasonOf(error);
    const QString detail = QStringLiteral("データベースエラー: %1").arg(text.trimmed());
    if (reason.isEmpty())
        return detail;
    qCWarning(databaseLog).noquote() << detail;
    return reason;
}

namespace {

QString describe(const QSqlError& error) { return describeSqlError(error); }

// How long a statement waits for a table another program holds before it gives up (see setBusyTimeout).
constexpr int kBusyTimeoutMilliseconds = 10000;
// A unit of work waits for its turn in slices this long, so that the window repaints and the wait is shown.
constexpr int kTurnSliceMilliseconds = 250;
// A wait longer than this is shown (TurnWait).
constexpr int kShowWaitAfterMilliseconds = 1000;

// What each open connection waits for, by connection name.
struct Waits {
    int busyMilliseconds = kBusyTimeoutMilliseconds;
    int turnLimitMilliseconds = kTurnLimitMilliseconds;
    DatabaseRole role = DatabaseRole::Attendance;
};

std::unordered_map<QString, Waits>& connectionWaits()
{
    static auto* waits = new std::unordered_map<QString, Waits>();
    return *waits;
}

Waits waitsOf(const QSqlDatabase& db)
{
    const auto found = connectionWaits().find(db.connectionName());
    return found == connectionWaits().end() ? Waits{} : found->second;
}

TurnWait* g_turnWait = nullptr;
int g_openUnits = 0;

// Shows the wait once it has lasted about a second, and ends the showing with the wait.
class ShownWait {
public:
    ShownWait() { m_clock.start(); }
    ~ShownWait()
    {
        if (m_shown && g_turnWait)
            g_turnWait->waitOver();
    }
    ShownWait(const ShownWait&) = delete;
    ShownWait& operator=(const ShownWait&) = delete;

    qint64 waited() const { return m_clock.elapsed(); }
    // After a slice of the wait: shows it when it has lasted long enough.
    void waitOn()
    {
        const qint64 waited = m_clock.elapsed();
        if (waited < kShowWaitAfterMilliseconds)
            return;
        m_shown = true;
        if (g_turnWait)
            g_turnWait->waiting(static_cast<int>(waited));
    }

private:
    QElapsedTimer m_clock;
    bool m_shown = false;
};

bool isBusy(const QSqlError& error) { return reasonOf(error) == kDatabaseBusyMessage; }

// Units of work take turns on a database, so that those that read stored rows to decide what to write
// (touch recording, authentication, corrections, the rebuild, the resets) give the result of running one
// after the other.
//
// SQLite: the unit takes the write lock at once (BEGIN IMMEDIATE); a deferred transaction that read first
// would fail outright when it came to write after another program's commit.
//
// PostgreSQL: READ COMMITTED alone lets two units read the same rows, each compute from them and write over
// the other's result (the day windows shifted twice, a student's tally update lost). So every unit takes
// a transaction-level advisory lock, the same key for every program, before it reads anything. The server
// keeps advisory locks per database and the master and the attendance role each have a key of their own,
// so the master's units take turns among themselves and the attendance units among theirs, also when one
// database serves both. The lock is released with the commit or rollback, and every statement after it
// reads what the unit before committed: the isolation is named READ COMMITTED so that a server default of
// REPEATABLE READ cannot fix the unit's snapshot before the lock is granted.
//
// On both engines the unit waits in short slices up to the connection's turn limit, showing the wait once
// it lasts; a unit that does not get its turn in time fails with the busy message and is rolled back.
QString takeTurnSql(DatabaseRole role, bool waiting)
{
    // 8356672 is VELMORA on a phone's keys.
    return QStringLiteral("SELECT %1(8356672, %2)")
        .arg(waiting ? QStringLiteral("pg_advisory_xact_lock") : QStringLiteral("pg_try_advisory_xact_lock"))
        .arg(role == DatabaseRole::Master ? 1 : 2);
}

QString setLocalLockTimeout(int milliseconds) { return QStringLiteral("SET LOCAL lock_timeout = %1").arg(milliseconds); }

void logRefusedTurn(const QSqlDatabase& db, qint64 waited)
{
    qCWarning(databaseLog).noquote() << QStringLiteral("no turn on %1 after waiting %2 ms for another program's work")
                                            .arg(db.connectionName())
                                            .arg(waited);
}

// The text of every statement of a SQLite connection that is still stepping: a read neither read to its end
// nor reset or finished (a cached statement that was is not one). The text has its placeholders, never the
// bound values.
QStringList openReads(sqlite3* lite)
{
    QStringList reads;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(lite, nullptr); statement;
         statement = sqlite3_next_stmt(lite, statement))
        if (sqlite3_stmt_busy(statement))
            reads << QString::fromUtf8(sqlite3_sql(statement));
    return reads;
}

#ifdef VELMORA_TEST_HOOKS
std::function<void(const QString&)> g_unitOfWorkWhileReading;

void refuseUnitOfWorkWhileReading(const QSqlDatabase& db, const QStringList& reads)
{
    const QString what = QStringLiteral("%1 (%2)").arg(db.connectionName(), reads.join(QStringLiteral("; ")));
    if (g_unitOfWorkWhileReading)
        g_unitOfWorkWhileReading(what);
    else
        qFatal("a unit of work begun while a read of its connection is open: %s", qPrintable(what));
}
#endif

// Puts a SQLite connection's busy time-out back however the wait for the turn ends.
class SqliteBusyTimeout {
public:
    SqliteBusyTimeout(sqlite3* lite, int during, int after) : m_lite(lite), m_after(after)
    {
        sqlite3_busy_timeout(m_lite, during);
    }
    ~SqliteBusyTimeout() { sqlite3_busy_timeout(m_lite, m_after); }
    SqliteBusyTimeout(const SqliteBusyTimeout&) = delete;
    SqliteBusyTimeout& operator=(const SqliteBusyTimeout&) = delete;

private:
    sqlite3* m_lite;
    int m_after;
};

// Begins the transaction with the connection's turn; throws Failure when it cannot.
void beginTransaction(QSqlDatabase& db)
{
    const Waits waits = waitsOf(db);
    ShownWait wait;
    const auto slice = [&] {
        return static_cast<int>(std::clamp<qint64>(waits.turnLimitMilliseconds - wait.waited(), 1, kTurnSliceMilliseconds));
    };
    // Behind a unit that does not end within the limit, the wait gives up.
    const auto overLimit = [&] {
        if (wait.waited() < waits.turnLimitMilliseconds)
            return false;
        logRefusedTurn(db, wait.waited());
        return true;
    };
    QSqlQuery begin(db);
    if (sqlite3* lite = sqliteHandle(db)) {
        // A read of this connection still open keeps the snapshot it began on: once another program has
        // written, BEGIN IMMEDIATE answers busy until that read ends, and no wait ends it. Resetting it is no
        // way out either: Qt's next step would run it again from its first row.
        const QStringList reads = openReads(lite);
#ifdef VELMORA_TEST_HOOKS
        if (!reads.isEmpty())
            refuseUnitOfWorkWhileReading(db, reads);
#endif
        const SqliteBusyTimeout busyTimeout(lite, slice(), waits.busyMilliseconds);
        while (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            const QSqlError error = begin.lastError();
            if (!isBusy(error))
                throw Failure(describeSqlError(error));
            if (!reads.isEmpty()) {
                qCWarning(databaseLog).noquote()
                    << QStringLiteral("no turn on %1: a read of this connection is still open: %2")
                           .arg(db.connectionName(), reads.join(QStringLiteral("; ")));
                throw Failure(kDatabaseBusyMessage);
            }
            if (overLimit())
                throw Failure(kDatabaseBusyMessage);
            wait.waitOn();
            sqlite3_busy_timeout(lite, slice());
        }
        return;
    }
    const auto fail = [&](const QSqlError& error) {
        begin.finish();
        db.rollback();
        throw Failure(describeSqlError(error));
    };
    if (!begin.exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED")))
        throw Failure(describeSqlError(begin.lastError()));
    if (!begin.exec(takeTurnSql(waits.role, false)))
        fail(begin.lastError());
    if (!(begin.next() && begin.value(0).toBool())) {
        // Another program's unit holds the turn: wait for it in slices, each a lock wait that the server
        // ends at the slice's time-out, taken back to the savepoint to be tried again.
        if (!begin.exec(QStringLiteral("SAVEPOINT velmora_turn")))
            fail(begin.lastError());
        for (;;) {
            if (begin.exec(setLocalLockTimeout(slice())) && begin.exec(takeTurnSql(waits.role, true)))
                break;
            const QSqlError error = begin.lastError();
            if (!isBusy(error))
                fail(error);
            if (!begin.exec(QStringLiteral("ROLLBACK TO SAVEPOINT velmora_turn")))
                fail(begin.lastError());
            if (overLimit()) {
                begin.finish();
                db.rollback();
                throw Failure(kDatabaseBusyMessage);
            }
            wait.waitOn();
        }
        if (!begin.exec(QStringLiteral("RELEASE SAVEPOINT velmora_turn")))
            fail(begin.lastError());
    }
    // The unit's own statements wait the busy time-out for a table held outside the turns.
    if (!begin.exec(setLocalLockTimeout(waits.busyMilliseconds)))
        fail(begin.lastError());
}

// Each successful open gets a new number, so statements prepared on an earlier session of the same
// connection name are never reused (PostgreSQL forgets prepared statements with its session).
quint64 g_lastOpen = 0;

struct ConnectionStatements {
    quint64 openNumber = 0;
    std::map<QString, QSqlQuery> statements; // std::map keeps handed-out references valid
};

std::unordered_map<QString, ConnectionStatements>& statementCache()
{
    // Never destroyed: cached queries must not outlive the driver plug-ins at program exit.
    static auto* cache = new std::unordered_map<QString, ConnectionStatements>();
    return *cache;
}

std::unordered_map<QString, quint64>& openNumbers()
{
    static auto* numbers = new std::unordered_map<QString, quint64>();
    return *numbers;
}

QSqlDatabase registerOpen(QSqlDatabase db)
{
    openNumbers()[db.connectionName()] = ++g_lastOpen;
    statementCache().erase(db.connectionName());
    return db;
}

void setUpSqliteSession(const QSqlDatabase& db)
{
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    pragma.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    // Room for the pages a batch rewrites (the statistics rebuild rewrites every statistics row); the
    // default 2 MB would send it back to the file for pages it had just written.
    pragma.exec(QStringLiteral("PRAGMA cache_size=-16384"));
    // Reads straight from the file's pages in memory: a list that visits thousands of rows spread over
    // the file (a window opening on a large school) would otherwise copy every page it touches into
    // the cache first, and that copying was most of its time.
    pragma.exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
    if (sqlite3* lite = sqliteHandle(db))
        sqlite3_busy_timeout(lite, waitsOf(db).busyMilliseconds);
}

// Remembers what a connection just opened waits for; one opened again keeps what it was told before.
void rememberWaits(const QString& connectionName, DatabaseRole role)
{
    connectionWaits()[connectionName].role = role;
}

} // namespace

ConnectionSpec parseConnectionString(const QString& connectionString)
{
    const auto pairs = splitPairs(connectionString);
    const QString provider = pairs.value(QStringLiteral("provider")).toLower();
    ConnectionSpec spec;
    if (provider == QLatin1String("sqlite")) {
        spec.engine = Engine::SQLite;
        spec.dataSource = requireKey(pairs, QStringLiteral("Data Source"));
    } else if (provider == QLatin1String("postgresql")) {
        spec.engine = Engine::PostgreSQL;
        spec.host = requireKey(pairs, QStringLiteral("Host"));
        spec.database = requireKey(pairs, QStringLiteral("Database"));
        spec.user = pairs.value(QStringLiteral("user id"));
        spec.password = pairs.value(QStringLiteral("password"));
        if (pairs.contains(QStringLiteral("port"))) {
            bool ok = false;
            spec.port = pairs.value(QStringLiteral("port")).toInt(&ok);
            if (!ok || spec.port <= 0)
                throw Failure(QStringLiteral("接続文字列のポート番号が正しくありません"));
        }
    } else {
        throw Failure(QStringLiteral("接続文字列のプロバイダーが正しくありません"));
    }
    return spec;
}

QSqlDatabase openDatabase(const QString& connectionString, const QString& connectionName, OpenMode mode,
                          DatabaseRole role)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            return db;
    }
    return openDatabase(parseConnectionString(connectionString), connectionName, mode, role);
}

QSqlDatabase openDatabase(const ConnectionSpec& spec, const QString& connectionName, OpenMode mode, DatabaseRole role)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase existing = QSqlDatabase::database(connectionName, false);
        if (existing.isOpen())
            return existing;
        existing = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
    if (spec.engine == Engine::SQLite) {
        const QFileInfo file(spec.dataSource);
        if (mode == OpenMode::MustExist && !file.isFile())
            throw Failure(QStringLiteral("データベースが見つかりません: %1").arg(QDir::toNativeSeparators(file.absoluteFilePath())));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(spec.dataSource);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMilliseconds));
        if (!db.open()) {
            const QString why = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw Failure(QStringLiteral("データベースを開けません: %1 (%2)").arg(QDir::toNativeSeparators(file.absoluteFilePath()), why));
        }
        try {
            requireSameSqliteLibrary(db);
        } catch (const Failure&) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw;
        }
        rememberWaits(connectionName, role);
        setUpSqliteSession(db);
        return registerOpen(db);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(spec.host);
    db.setPort(spec.port);
    db.setDatabaseName(spec.database);
    db.setUserName(spec.user);
    if (!spec.password.isEmpty())
        db.setPassword(spec.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        const QString why = db.lastError().databaseText().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw Failure(QStringLiteral("データベースに接続できません: %1 (%2)").arg(spec.database, why));
    }
    rememberWaits(connectionName, role);
    // Reads wait for a table held by a compaction as long as it runs; units of work set their own time-out.
    runSql(db, QStringLiteral("SET lock_timeout = 0"));
    return registerOpen(db);
}

void closeDatabase(const QString& connectionName)
{
    statementCache().erase(connectionName);
    openNumbers().erase(connectionName);
    connectionWaits().erase(connectionName);
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        finalizeNativeStatements(db);
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
}

Engine engineOf(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

QString columnTypeName(ColumnType type, Engine engine)
{
    switch (type) {
    case ColumnType::Text:
        return QStringLiteral("TEXT");
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::Real:
        return engine == Engine::PostgreSQL ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    }
    return QStringLiteral("TEXT");
}

QString columnDefinitionType(const QSqlDatabase& db, ColumnType type)
{
    const Engine engine = engineOf(db);
    QString sql = columnTypeName(type, engine);
    if (type == ColumnType::Text && engine == Engine::PostgreSQL)
        sql += QStringLiteral(" COLLATE \"C\"");
    return sql;
}

bool updatesSpareUntouchedIndexes(const QSqlDatabase& db) { return engineOf(db) == Engine::SQLite; }

QString rowPlaceColumn(const QSqlDatabase& db)
{
    return engineOf(db) == Engine::PostgreSQL ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

QString fileConnectionString(const QString& folder, const QString& databaseFile)
{
    return QStringLiteral("Provider=SQLite;Data Source=%1/%2").arg(folder, databaseFile);
}

QString databaseFileOf(const ConnectionSpec& spec) { return spec.engine == Engine::SQLite ? spec.dataSource : QString(); }

QString shownDatabaseName(const ConnectionSpec& spec)
{
    return spec.engine == Engine::SQLite ? spec.dataSource : spec.database;
}

QString databasePlace(const ConnectionSpec& spec)
{
    if (spec.engine == Engine::SQLite)
        return QDir::toNativeSeparators(QFileInfo(spec.dataSource).absolutePath());
    return QStringLiteral("%1:%2/%3").arg(spec.host).arg(spec.port).arg(spec.database);
}

void copyDatabaseFile(const QString& from, const QString& to)
{
    const QString name = QStringLiteral("velmora-file-copy");
    {
        const QFileInfo source(from);
        const QSqlDatabase db = openDatabase(fileConnectionString(source.absolutePath(), source.fileName()), name);
        runSql(db, QStringLiteral("VACUUM INTO ?"), {to});
    }
    closeDatabase(name);
}

bool tableExists(const QSqlDatabase& db, const QString& table)
{
    const QString wanted = table.toLower();
    for (const QString& name : db.tables())
        if (name.toLower() == wanted)
            return true;
    return false;
}

void lockTableForWriting(const QSqlDatabase& db, const QString& table)
{
    if (engineOf(db) == Engine::PostgreSQL)
        runSql(db, QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table));
}

void compactDatabase(QSqlDatabase db)
{
    // A table another session holds makes the compaction fail after the busy time-out rather than wait for good.
    if (engineOf(db) == Engine::PostgreSQL) {
        runSql(db, QStringLiteral("SET lock_timeout = %1").arg(waitsOf(db).busyMilliseconds));
        QSqlQuery vacuum(db);
        const bool done = vacuum.exec(QStringLiteral("VACUUM (FULL, ANALYZE)"));
        const QSqlError error = vacuum.lastError();
        runSql(db, QStringLiteral("SET lock_timeout = 0"));
        if (!done)
            throw Failure(describe(error));
    } else {
        runSql(db, QStringLiteral("VACUUM"));
    }
}

QSqlQuery prepareSql(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw Failure(describe(query.lastError()));
    return query;
}

QSqlQuery& cachedStatement(const QSqlDatabase& db, const QString& sql)
{
    ConnectionStatements& entry = statementCache()[db.connectionName()];
    const auto open = openNumbers().find(db.connectionName());
    const quint64 openNumber = open == openNumbers().end() ? 0 : open->second;
    if (entry.openNumber != openNumber) {
        entry.statements.clear();
        entry.openNumber = openNumber;
    }
    auto found = entry.statements.find(sql);
    if (found == entry.statements.end())
        found = entry.statements.emplace(sql, prepareSql(db, sql)).first;
    return found->second;
}

void execPrepared(QSqlQuery& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw Failure(describe(query.lastError()));
}

QSqlQuery runSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    if (values.isEmpty()) {
        // Without values the statement runs directly: PostgreSQL cannot prepare DDL such as CREATE TABLE.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql))
            throw Failure(describe(query.lastError()));
        return query;
    }
    QSqlQuery query = prepareSql(db, sql);
    execPrepared(query, values);
    return query;
}

QVariant scalarSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = runSql(db, sql, values);
    if (!query.next())
        return {};
    return query.value(0);
}

namespace {

// Column positions of each statement, looked up once. QSqlQuery::record() copies every value of the
// current row and, on PostgreSQL, rebuilds every column's description: a wide row read column by column
// paid that once per column. The same statement text always yields the same columns (one schema).
int columnIndex(const QSqlQuery& query, const QString& column)
{
    thread_local QHash<QString, QHash<QString, int>> positions;
    const QString statement = query.lastQuery();
    auto found = positions.find(statement);
    if (found == positions.end()) {
        QHash<QString, int> columns;
        const QSqlRecord record = query.record();
        if (record.isEmpty()) // not a result yet: nothing worth remembering
            return -1;
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i).toLower();
            if (!columns.contains(name))
                columns.insert(name, i);
        }
        found = positions.insert(statement, columns);
    }
    // The caller's own spelling is remembered too, so a name is lower-cased only at its first lookup.
    const auto exact = found->constFind(column);
    if (exact != found->constEnd())
        return exact.value();
    const int index = found->value(column.toLower(), -1);
    if (index >= 0)
        found->insert(column, index);
    return index;
}

} // namespace

QVariant field(const QSqlQuery& query, const QString& column)
{
    const int index = columnIndex(query, column);
    if (index < 0)
        throw Failure(QStringLiteral("列 %1 がありません").arg(column));
    return query.value(index);
}

QString fieldText(const QSqlQuery& query, const QString& column)
{
    const QVariant value = field(query, column);
    return value.isNull() ? QString() : value.toString();
}

SqlTransaction::SqlTransaction(QSqlDatabase db) : m_db(std::move(db))
{
    reopenIfReadOnly(m_db);
    beginTransaction(m_db);
    m_open = true;
    ++g_openUnits;
    testHook("unit-of-work-begun"); // where a test holds a unit of work that has its turn
}

SqlTransaction::~SqlTransaction()
{
    if (m_open) {
        m_db.rollback();
        --g_openUnits;
        reopenIfReadOnly(m_db);
    }
}

void SqlTransaction::commit()
{
    if (!m_open)
        return;
    const bool committed = m_db.commit();
    m_open = false;
    --g_openUnits;
    if (!committed) {
        const QSqlError error = m_db.lastError();
        m_db.rollback();
        reopenIfReadOnly(m_db);
        throw Failure(describe(error));
    }
}

int openUnitsOfWork() { return g_openUnits; }

void setTurnWait(TurnWait* wait) { g_turnWait = wait; }

TurnWait* turnWait() { return g_turnWait; }

#ifdef VELMORA_TEST_HOOKS
void onUnitOfWorkWhileReading(std::function<void(const QString&)> refusal)
{
    g_unitOfWorkWhileReading = std::move(refusal);
}
#endif

namespace {

quint64 g_lastSavepoint = 0;

void runOrThrow(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw Failure(describe(query.lastError()));
}

} // namespace

namespace {

// The engine's own handle of a connection, or nullptr on the other engine (or a closed connection). The
// drivers name the handle types "sqlite3*" and "pg_conn*" (the struct behind PGconn). A sqlite3 handle is
// used with the libsqlite3 this program links: sound only because openDatabase made sure that Qt's plugin
// runs the same library (requireSameSqliteLibrary).
template <typename Handle>
Handle* engineHandle(const QSqlDatabase& db, const char* typeName)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<Handle* const*>(handle.data());
}

} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db) { return engineHandle<sqlite3>(db, "sqlite3*"); }
pg_conn* postgresHandle(const QSqlDatabase& db) { return engineHandle<pg_conn>(db, "pg_conn*"); }

void setBusyTimeout(const QSqlDatabase& db, int milliseconds)
{
    connectionWaits()[db.connectionName()].busyMilliseconds = milliseconds;
    if (sqlite3* lite = sqliteHandle(db))
        sqlite3_busy_timeout(lite, milliseconds);
    else if (transactionOpen(db))
        runSql(db, setLocalLockTimeout(milliseconds));
}

void setTurnLimit(const QSqlDatabase& db, int milliseconds)
{
    connectionWaits()[db.connectionName()].turnLimitMilliseconds = milliseconds;
}

bool transactionOpen(const QSqlDatabase& db)
{
    if (sqlite3* lite = sqliteHandle(db))
        return sqlite3_get_autocommit(lite) == 0;
    if (PGconn* pg = postgresHandle(db))
        return PQtransactionStatus(pg) != PQTRANS_IDLE;
    return false;
}

void reopenIfReadOnly(QSqlDatabase db)
{
    sqlite3* lite = sqliteHandle(db);
    if (!lite || sqlite3_db_readonly(lite, "main") != 1 || transactionOpen(db))
        return;
    finalizeNativeStatements(db);
    db.close();
    // Should the file still refuse, the connection opens read-only again and the next write says why.
    if (db.open()) {
        setUpSqliteSession(db);
        registerOpen(db);
    }
}

SqlSavepoint::SqlSavepoint(QSqlDatabase db) : m_db(std::move(db))
{
    if (!transactionOpen(m_db)) {
        m_transaction.emplace(m_db);
        return;
    }
    m_name = QStringLiteral("velmora_unit_%1").arg(++g_lastSavepoint);
    runOrThrow(m_db, QStringLiteral("SAVEPOINT %1").arg(m_name));
}

SqlSavepoint::~SqlSavepoint()
{
    if (m_done || m_name.isEmpty())
        return; // a transaction of its own rolls back in its own guard
    QSqlQuery undo(m_db);
    undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(m_name));
    undo.exec(QStringLiteral("RELEASE SAVEPOINT %1").arg(m_name));
}

void SqlSavepoint::commit()
{
    if (m_done)
        return;
    if (m_transaction)
        m_transaction->commit();
    else
        runOrThrow(m_db, QStringLiteral("RELEASE SAVEPOINT %1").arg(m_name));
    m_done = true;
}

} // namespace platform
