#include "Database.h"

#include <QFileInfo>
#include <QHash>
#include <map>
#include <unordered_map>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace platform {

namespace {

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

// Why a statement failed, in the user's words, where the engine's error code tells: another program holds
// the database, it may only be read, or it is full. Empty for every other error.
QString troubleOf(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    // PostgreSQL gives a five-character SQLSTATE; SQLite a result code of at most four digits.
    bool numeric = false;
    const int sqliteCode = code.toInt(&numeric) & 0xff; // primary result code of an extended one
    if (numeric && code.size() < 5) {
        switch (sqliteCode) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return QStringLiteral("データベースがほかのプログラムで使用中です");
        case 8: // SQLITE_READONLY
            return QStringLiteral("データベースが読み取り専用です（書き込みできません）");
        case 13: // SQLITE_FULL
            return QStringLiteral("データベースまたはディスクがいっぱいです");
        default:
            return {};
        }
    }
    // PostgreSQL SQLSTATE classes and codes.
    if (code == QLatin1String("55P03") || code == QLatin1String("40P01") || code == QLatin1String("40001")
        || code == QLatin1String("57014"))
        return QStringLiteral("データベースがほかのプログラムで使用中です");
    if (code == QLatin1String("25006") || code == QLatin1String("42501"))
        return QStringLiteral("データベースが読み取り専用です（書き込みできません）");
    if (code.startsWith(QLatin1String("53")))
        return QStringLiteral("データベースまたはディスクがいっぱいです");
    return {};
}

// A statement's error without its bound values, which may hold personal data.
QString describe(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString trouble = troubleOf(error);
    if (!trouble.isEmpty())
        return QStringLiteral("データベースエラー: %1\n%2").arg(text.trimmed(), trouble);
    return QStringLiteral("データベースエラー: %1").arg(text.trimmed());
}

// A unit of work writes, so on SQLite it takes the write lock at once (BEGIN IMMEDIATE): a second program
// then waits for the busy time-out, where a deferred transaction that read first would fail outright when
// it came to write after another program's commit.
bool beginTransaction(QSqlDatabase& db, QSqlError& error)
{
    if (engineOf(db) == Engine::PostgreSQL) {
        if (db.transaction())
            return true;
        error = db.lastError();
        return false;
    }
    QSqlQuery begin(db);
    if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    error = begin.lastError();
    return false;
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

QSqlDatabase openDatabase(const QString& connectionString, const QString& connectionName, OpenMode mode)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            return db;
    }
    return openDatabase(parseConnectionString(connectionString), connectionName, mode);
}

QSqlDatabase openDatabase(const ConnectionSpec& spec, const QString& connectionName, OpenMode mode)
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
            throw Failure(QStringLiteral("データベースが見つかりません: %1").arg(file.fileName()));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(spec.dataSource);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            const QString why = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw Failure(QStringLiteral("データベースを開けません: %1 (%2)").arg(file.fileName(), why));
        }
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        pragma.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // Room for the pages a batch rewrites (the statistics rebuild rewrites every statistics row); the
        // default 2 MB would send it back to the file for pages it had just written.
        pragma.exec(QStringLiteral("PRAGMA cache_size=-16384"));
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
    return registerOpen(db);
}

void closeDatabase(const QString& connectionName)
{
    statementCache().erase(connectionName);
    openNumbers().erase(connectionName);
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase::database(connectionName, false).close();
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
    if (engineOf(db) == Engine::PostgreSQL) {
        // A table another session holds makes the compaction fail rather than wait for good.
        runSql(db, QStringLiteral("SET lock_timeout = '10s'"));
        runSql(db, QStringLiteral("VACUUM (FULL, ANALYZE)"));
    }
    else
        runSql(db, QStringLiteral("VACUUM"));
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
    QSqlError error;
    if (!beginTransaction(m_db, error))
        throw Failure(describe(error));
    m_open = true;
}

SqlTransaction::~SqlTransaction()
{
    if (m_open)
        m_db.rollback();
}

void SqlTransaction::commit()
{
    if (!m_open)
        return;
    if (!m_db.commit()) {
        const QSqlError error = m_db.lastError();
        m_db.rollback();
        m_open = false;
        throw Failure(describe(error));
    }
    m_open = false;
}

} // namespace platform
