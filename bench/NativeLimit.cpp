/*
 * Writes benchmark units of rows directly through the SQLite and libpq C APIs. Encoding is kept
 * apart from writing: encodeInserts and encodeChanges turn table rows into an EncodedUnit ahead of
 * time, and write runs one unit in a single transaction and returns its timing. On SQLite each SQL
 * text is prepared once and then bound and stepped row by row. On PostgreSQL inserts become COPY
 * text data, and keyed updates and deletes become prepared statements with one array parameter per
 * column. The writer owns its connection and every prepared statement until it is destroyed.
 */
#include "NativeLimit.h"

#include "common/schema/Schema.h"
#include "platform/NativeStatements.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace bench {

namespace {

using platform::Engine;

QString sqlName(const QString& name) { return common::schema::sqlName(name); }

QString nameList(const QStringList& columns)
{
    QStringList names;
    for (const QString& column : columns)
        names << sqlName(column);
    return names.join(QStringLiteral(", "));
}

void sqliteCheck(sqlite3* db, int rc, const char* what)
{
    // SQLITE_DONE and SQLITE_ROW count as success because sqlite3_step returns them for normal
    // progress.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw platform::Failure(QStringLiteral("SQLite %1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

void sqliteExec(sqlite3* db, const char* sql)
{
    sqliteCheck(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

[[noreturn]] void pgFail(PGconn* db, const QString& what)
{
    throw platform::Failure(QStringLiteral("PostgreSQL %1: %2").arg(what, QString::fromUtf8(PQerrorMessage(db))));
}

void pgExec(PGconn* db, const char* sql)
{
    PGresult* result = PQexec(db, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok)
        pgFail(db, QLatin1String(sql));
}

// A value's text for PostgreSQL; a null QByteArray for NULL.
QByteArray textOf(const QVariant& value)
{
    // A null QVariant gives a null QByteArray, which callers read as SQL NULL.
    if (value.isNull())
        return {};
    QByteArray text = value.toString().toUtf8();
    // A non-null value whose text is empty becomes a non-null "", so it is not mistaken for NULL.
    return text.isNull() ? QByteArray("") : text;
}

BoundValue boundValue(const QVariant& value)
{
    if (value.isNull())
        return {};
    // Int, LongLong and Bool bind as 64-bit integers (true binds 1), Double as a real, and every
    // other type as its UTF-8 text.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return {BoundValue::Kind::Whole, value.toLongLong(), 0, {}};
    case QMetaType::Double:
        return {BoundValue::Kind::Real, 0, value.toDouble(), {}};
    default:
        return {BoundValue::Kind::Text, 0, 0, textOf(value)};
    }
}

// One value in COPY's text format: \N for NULL, the four characters COPY treats specially escaped.
void appendCopyValue(QByteArray& out, const QVariant& value)
{
    // A value holding a tab is sent as a backslash and a t, so COPY does not read it as a column
    // separator.
    const QByteArray text = textOf(value);
    if (text.isNull()) {
        out += "\\N";
        return;
    }
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

QString postgresType(const QString& table, const QString& column)
{
    // Column names match without regard to case. An unknown table or column throws, because each
    // array cast needs the column's PostgreSQL type.
    if (const common::schema::TableDef* def = common::schema::findTable(table))
        for (const common::schema::ColumnDef& c : def->columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return platform::columnTypeName(c.type, Engine::PostgreSQL);
    throw platform::Failure(QStringLiteral("no column %1 in %2").arg(column, table));
}

} // namespace

NativeWriter::NativeWriter(const platform::ConnectionSpec& spec) : m_engine(spec.engine)
{
    if (m_engine == Engine::SQLite) {
        // Opened read-write without the create flag, so the database file must already exist.
        if (sqlite3_open_v2(spec.dataSource.toUtf8().constData(), &m_sqlite, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw platform::Failure(QStringLiteral("SQLite: cannot open %1").arg(spec.dataSource));
        // The same settings the platform gives its own connections (WAL is kept in the file).
        sqliteExec(m_sqlite, "PRAGMA synchronous=NORMAL");
        sqliteExec(m_sqlite, "PRAGMA cache_size=-16384");
        // Waits up to 5000 ms on a locked database before a call fails.
        sqlite3_busy_timeout(m_sqlite, 5000);
        return;
    }
    const QByteArray host = spec.host.toUtf8(), port = QByteArray::number(spec.port), database = spec.database.toUtf8(),
                     user = spec.user.toUtf8(), password = spec.password.toUtf8();
    // With an empty password the fifth key is null, which ends libpq's key list there, so no
    // password is sent.
    const char* keys[] = {"host", "port", "dbname", "user", password.isEmpty() ? nullptr : "password", nullptr};
    const char* values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                            password.constData(), nullptr};
    m_postgres = PQconnectdbParams(keys, values, 0);
    if (PQstatus(m_postgres) != CONNECTION_OK)
        throw platform::Failure(QStringLiteral("PostgreSQL: cannot connect to %1").arg(spec.database));
}

NativeWriter::~NativeWriter()
{
    // Every cached statement is finalized first, because sqlite3_close refuses to close while
    // prepared statements remain. Only SQLite statements are ever cached here.
    for (auto& [sql, statement] : m_prepared)
        sqlite3_finalize(statement);
    if (m_sqlite)
        sqlite3_close(m_sqlite);
    if (m_postgres)
        PQfinish(m_postgres);
}

// The PostgreSQL backend process id for Stopwatch, or 0 for SQLite.
int NativeWriter::serverProcess() const { return m_postgres ? PQbackendPID(m_postgres) : 0; }

// Each row must hold its values in the order of columns. SQLite gets one INSERT with a ? per
// column, for example "INSERT INTO t (a, b) VALUES (?,?)", bound once per row. PostgreSQL gets a
// COPY whose data holds one tab-separated, newline-ended line per row.
EncodedStatement NativeWriter::encodeInsert(const QString& table, const QStringList& columns,
                                            const std::vector<QVariantList>& rows) const
{
    EncodedStatement statement;
    if (m_engine == Engine::SQLite) {
        statement.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(sqlName(table), nameList(columns), QStringList(columns.size(), QStringLiteral("?")).join(u','))
                            .toUtf8();
        for (const QVariantList& row : rows) {
            std::vector<BoundValue>& values = statement.rows.emplace_back();
            for (const QVariant& value : row)
                values.push_back(boundValue(value));
        }
        return statement;
    }
    statement.sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(sqlName(table), nameList(columns)).toUtf8();
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                statement.copyData += '\t';
            appendCopyValue(statement.copyData, row[i]);
        }
        statement.copyData += '\n';
    }
    return statement;
}

EncodedUnit NativeWriter::encodeInserts(const std::vector<TableRows>& tables) const
{
    EncodedUnit unit;
    for (const TableRows& table : tables)
        unit.statements.push_back(encodeInsert(table.table, table.columns, table.rows));
    return unit;
}

// For each table, deletes come before updates and updates before inserts. A row deleted and
// inserted again under the same key therefore does not meet its old copy.
EncodedUnit NativeWriter::encodeChanges(const std::vector<TableChange>& tables) const
{
    EncodedUnit unit;
    for (const TableChange& change : tables) {
        if (!change.deleted.empty())
            encodeByKey(unit, change, false);
        if (!change.changed.empty())
            encodeByKey(unit, change, true);
        if (!change.inserted.empty())
            unit.statements.push_back(encodeInsert(change.table, change.columns, change.inserted));
    }
    return unit;
}

// SQLite: one prepared statement run for each row ("IS" matches a Null key part). PostgreSQL: one statement
// per table and pattern of Null key parts, the rows' values as one array a column behind a sub-select, so
// that the server looks each row up by the key's index (as the platform's bulk update does).
void NativeWriter::encodeByKey(EncodedUnit& unit, const TableChange& change, bool update) const
{
    // Updated rows hold the changed columns' new values first, then the key parts; deleted rows
    // hold only key parts. With changedColumns {x, y} and key {k}, a row is [x, y, k] and the key
    // starts at index 2.
    const std::vector<QVariantList>& rows = update ? change.changed : change.deleted;
    const int set = update ? static_cast<int>(change.changedColumns.size()) : 0;
    if (m_engine == Engine::SQLite) {
        QStringList assignments;
        for (const QString& column : change.changedColumns)
            assignments << sqlName(column) + QStringLiteral(" = ?");
        QStringList conditions;
        // IS rather than = makes a Null key part match a Null column.
        for (const QString& column : change.key)
            conditions << sqlName(column) + QStringLiteral(" IS ?");
        const QString where = conditions.join(QStringLiteral(" AND "));
        EncodedStatement statement;
        statement.sql = (update ? QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(sqlName(change.table), assignments.join(u','), where)
                                : QStringLiteral("DELETE FROM %1 WHERE %2").arg(sqlName(change.table), where))
                            .toUtf8();
        for (const QVariantList& row : rows) {
            std::vector<BoundValue>& values = statement.rows.emplace_back();
            for (const QVariant& value : row)
                values.push_back(boundValue(value));
        }
        unit.statements.push_back(std::move(statement));
        return;
    }
    // Rows grouped by which key parts are Null.
    std::map<QList<bool>, std::vector<const QVariantList*>> groups;
    // Rows are grouped by their Null pattern, since each group needs its own IS NULL conditions
    // and its own set of arrays.
    for (const QVariantList& row : rows) {
        QList<bool> nulls;
        for (int k = 0; k < change.key.size(); ++k)
            nulls << row[set + k].isNull();
        groups[nulls].push_back(&row);
    }
    for (const auto& [nulls, members] : groups) {
        QStringList arrays, names, assignments, conditions;
        std::vector<int> sent; // positions in the row, in the statement's order
        // Each array becomes the next parameter, cast to the column's array type and named after
        // its position. The first is $1, column p1, and the value at row position at.
        const auto addArray = [&](const QString& column, int at) {
            sent.push_back(at);
            arrays << QStringLiteral("(SELECT $%1::%2[])").arg(sent.size()).arg(postgresType(change.table, column));
            names << QStringLiteral("p%1").arg(sent.size());
        };
        for (int c = 0; c < set; ++c) {
            addArray(change.changedColumns[c], c);
            assignments << QStringLiteral("%1 = v.p%2").arg(sqlName(change.changedColumns[c])).arg(sent.size());
        }
        for (int k = 0; k < change.key.size(); ++k) {
            // A Null key part gets IS NULL and no array, because every row in this group has Null
            // there.
            if (nulls[k]) {
                conditions << QStringLiteral("u.%1 IS NULL").arg(sqlName(change.key[k]));
                continue;
            }
            addArray(change.key[k], set + k);
            conditions << QStringLiteral("u.%1 = v.p%2").arg(sqlName(change.key[k])).arg(sent.size());
        }
        const QString source = QStringLiteral("unnest(%1) AS v(%2)").arg(arrays.join(QStringLiteral(", ")), names.join(u','));
        const QString where = conditions.join(QStringLiteral(" AND "));
        EncodedStatement statement;
        // A delete whose key parts are all Null has no arrays and becomes a plain DELETE. For key
        // {k} that is "DELETE FROM t AS u WHERE u.k IS NULL".
        if (update)
            statement.sql = QStringLiteral("UPDATE %1 AS u SET %2 FROM %3 WHERE %4")
                                .arg(sqlName(change.table), assignments.join(QStringLiteral(", ")), source, where).toUtf8();
        else if (!arrays.isEmpty())
            statement.sql = QStringLiteral("DELETE FROM %1 AS u USING %2 WHERE %3").arg(sqlName(change.table), source, where).toUtf8();
        else
            statement.sql = QStringLiteral("DELETE FROM %1 AS u WHERE %2").arg(sqlName(change.table), where).toUtf8();
        // One array literal per parameter, in the order of sent. The members are taken in the same
        // order for every array, so element n of each array comes from the same row.
        for (const int at : sent) {
            QByteArray array = "{";
            for (const QVariantList* row : members) {
                // A comma goes before every element but the first, since the array holds more than
                // "{" only after its first element.
                if (array.size() > 1)
                    array += ',';
                platform::appendArrayElement(array, textOf((*row)[at]));
            }
            array += '}';
            statement.arrays.push_back(std::move(array));
        }
        unit.statements.push_back(std::move(statement));
    }
}

Timing NativeWriter::write(const EncodedUnit& unit)
{
    const Stopwatch watch({serverProcess()});
    run(unit);
    return watch.elapsed();
}

// All statements of the unit run in one transaction. On any exception it is rolled back and the
// exception rethrown; the rollback's own result is ignored.
void NativeWriter::run(const EncodedUnit& unit)
{
    if (m_engine == Engine::SQLite) {
        sqliteExec(m_sqlite, "BEGIN");
        try {
            for (const EncodedStatement& statement : unit.statements)
                runSqlite(statement);
            sqliteExec(m_sqlite, "COMMIT");
        } catch (...) {
            sqlite3_exec(m_sqlite, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return;
    }
    pgExec(m_postgres, "BEGIN");
    try {
        for (const EncodedStatement& statement : unit.statements)
            runPostgres(statement);
        pgExec(m_postgres, "COMMIT");
    } catch (...) {
        PQclear(PQexec(m_postgres, "ROLLBACK"));
        throw;
    }
}

sqlite3_stmt* NativeWriter::sqliteStatement(const QByteArray& sql)
{
    // The reference into the map lets a new statement be stored in place. A failed prepare leaves
    // the slot null, so a later call tries again.
    sqlite3_stmt*& statement = m_prepared[sql];
    if (!statement)
        sqliteCheck(m_sqlite, sqlite3_prepare_v3(m_sqlite, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr),
                    "prepare");
    return statement;
}

// Positions bind from 1. SQLITE_STATIC is enough because the text stays in the EncodedStatement
// while the step runs, and each row rebinds every position.
void NativeWriter::runSqlite(const EncodedStatement& encoded)
{
    sqlite3_stmt* statement = sqliteStatement(encoded.sql);
    for (const std::vector<BoundValue>& row : encoded.rows) {
        for (int i = 0; i < static_cast<int>(row.size()); ++i) {
            const BoundValue& value = row[size_t(i)];
            int rc = SQLITE_OK;
            switch (value.kind) {
            case BoundValue::Kind::Null: rc = sqlite3_bind_null(statement, i + 1); break;
            case BoundValue::Kind::Whole: rc = sqlite3_bind_int64(statement, i + 1, value.whole); break;
            case BoundValue::Kind::Real: rc = sqlite3_bind_double(statement, i + 1, value.real); break;
            case BoundValue::Kind::Text:
                rc = sqlite3_bind_text(statement, i + 1, value.text.constData(), static_cast<int>(value.text.size()), SQLITE_STATIC);
                break;
            }
            sqliteCheck(m_sqlite, rc, "bind");
        }
        const int rc = sqlite3_step(statement);
        // Reset comes before the check, so a failed step still leaves the cached statement ready
        // for its next use.
        sqlite3_reset(statement);
        sqliteCheck(m_sqlite, rc, "step");
    }
}

// Statements are named bench_N, where N is the map size after the new entry, so the first is
// bench_1. Types are left to the server, which reads them from the ::type[] casts.
QByteArray NativeWriter::postgresName(const QByteArray& sql, int parameters)
{
    QByteArray& name = m_names[sql];
    if (name.isEmpty()) {
        const QByteArray candidate = "bench_" + QByteArray::number(m_names.size());
        PGresult* result = PQprepare(m_postgres, candidate.constData(), sql.constData(), parameters, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            pgFail(m_postgres, QStringLiteral("prepare"));
        name = candidate;
    }
    return name;
}

void NativeWriter::runPostgres(const EncodedStatement& statement)
{
    // Every non-COPY statement is a prepared keyed update or delete, with its arrays passed as
    // text parameters.
    if (!statement.sql.startsWith("COPY")) {
        const int count = static_cast<int>(statement.arrays.size());
        std::vector<const char*> parameters;
        for (const QByteArray& array : statement.arrays)
            parameters.push_back(array.constData());
        const QByteArray name = postgresName(statement.sql, count);
        PGresult* result = PQexecPrepared(m_postgres, name.constData(), count, parameters.data(), nullptr, nullptr, 0);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            pgFail(m_postgres, QString::fromUtf8(statement.sql));
        return;
    }
    PGresult* started = PQexec(m_postgres, statement.sql.constData());
    // The COPY command must put the connection into COPY_IN state before any data is sent.
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying)
        pgFail(m_postgres, QStringLiteral("COPY"));
    // Sent in pieces of 64 KiB, as psql does.
    constexpr qsizetype kPiece = 64 * 1024;
    const QByteArray& data = statement.copyData;
    // 150 KiB of data goes out as pieces of 64, 64 and 22 KiB.
    for (qsizetype at = 0; at < data.size(); at += kPiece)
        if (PQputCopyData(m_postgres, data.constData() + at, static_cast<int>(std::min(kPiece, data.size() - at))) != 1)
            pgFail(m_postgres, QStringLiteral("COPY"));
    if (PQputCopyEnd(m_postgres, nullptr) != 1)
        pgFail(m_postgres, QStringLiteral("COPY"));
    QString error;
    // Results are read until libpq returns none, which the connection needs before its next
    // command. The last error seen is the one reported.
    while (PGresult* result = PQgetResult(m_postgres)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
    }
    if (!error.isEmpty())
        throw platform::Failure(QStringLiteral("PostgreSQL %1: %2").arg(QString::fromUtf8(statement.sql), error));
}

} // namespace bench
