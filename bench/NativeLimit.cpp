#include "NativeLimit.h"

#include "common/schema/Schema.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace bench {

namespace {

QString columnList(const TableRows& table)
{
    QStringList names;
    for (const QString& column : table.columns)
        names << common::schema::sqlName(column);
    return names.join(QStringLiteral(", "));
}

void sqliteCheck(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw platform::Failure(QStringLiteral("SQLite %1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

void sqliteExec(sqlite3* db, const char* sql)
{
    sqliteCheck(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// One value in COPY's text format: \N for NULL, the four characters COPY treats specially escaped.
void appendCopyValue(QByteArray& out, const QVariant& value)
{
    if (value.isNull()) {
        out += "\\N";
        return;
    }
    const QByteArray text = value.toString().toUtf8();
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

void pgExec(PGconn* db, const char* sql)
{
    PGresult* result = PQexec(db, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok)
        throw platform::Failure(QStringLiteral("PostgreSQL %1: %2").arg(QLatin1String(sql), QString::fromUtf8(PQerrorMessage(db))));
}

} // namespace

NativeWriter::NativeWriter(const platform::ConnectionSpec& spec) : m_engine(spec.engine)
{
    if (m_engine == platform::Engine::SQLite) {
        if (sqlite3_open_v2(spec.dataSource.toUtf8().constData(), &m_sqlite, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw platform::Failure(QStringLiteral("SQLite: cannot open %1").arg(spec.dataSource));
        // The same settings the platform gives its own connections (WAL is kept in the file).
        sqliteExec(m_sqlite, "PRAGMA synchronous=NORMAL");
        sqliteExec(m_sqlite, "PRAGMA cache_size=-16384");
        sqlite3_busy_timeout(m_sqlite, 5000);
        return;
    }
    const QByteArray host = spec.host.toUtf8(), port = QByteArray::number(spec.port), database = spec.database.toUtf8(),
                     user = spec.user.toUtf8(), password = spec.password.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", password.isEmpty() ? nullptr : "password", nullptr};
    const char* values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                            password.constData(), nullptr};
    m_postgres = PQconnectdbParams(keys, values, 0);
    if (PQstatus(m_postgres) != CONNECTION_OK)
        throw platform::Failure(QStringLiteral("PostgreSQL: cannot connect to %1").arg(spec.database));
}

NativeWriter::~NativeWriter()
{
    if (m_sqlite)
        sqlite3_close(m_sqlite);
    if (m_postgres)
        PQfinish(m_postgres);
}

Timing NativeWriter::write(const std::vector<TableRows>& tables)
{
    const Stopwatch watch;
    if (m_engine == platform::Engine::SQLite)
        writeSqlite(tables);
    else
        writePostgres(tables);
    return watch.elapsed();
}

void NativeWriter::writeSqlite(const std::vector<TableRows>& tables)
{
    sqliteExec(m_sqlite, "BEGIN");
    try {
        for (const TableRows& table : tables) {
            const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(common::schema::sqlName(table.table), columnList(table),
                                            QStringList(table.columns.size(), QStringLiteral("?")).join(u','))
                                       .toUtf8();
            sqlite3_stmt* insert = nullptr;
            sqliteCheck(m_sqlite, sqlite3_prepare_v2(m_sqlite, sql.constData(), -1, &insert, nullptr), "prepare");
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(insert, sqlite3_finalize);
            QByteArray text;
            for (const QVariantList& row : table.rows) {
                for (int i = 0; i < row.size(); ++i) {
                    const QVariant& value = row[i];
                    int rc = SQLITE_OK;
                    if (value.isNull()) {
                        rc = sqlite3_bind_null(insert, i + 1);
                    } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
                        rc = sqlite3_bind_int64(insert, i + 1, value.toLongLong());
                    } else if (value.typeId() == QMetaType::Double) {
                        rc = sqlite3_bind_double(insert, i + 1, value.toDouble());
                    } else {
                        text = value.toString().toUtf8();
                        rc = sqlite3_bind_text(insert, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    }
                    sqliteCheck(m_sqlite, rc, "bind");
                }
                sqliteCheck(m_sqlite, sqlite3_step(insert), "step");
                sqlite3_reset(insert);
            }
        }
        sqliteExec(m_sqlite, "COMMIT");
    } catch (...) {
        sqlite3_exec(m_sqlite, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void NativeWriter::writePostgres(const std::vector<TableRows>& tables)
{
    pgExec(m_postgres, "BEGIN");
    try {
        for (const TableRows& table : tables) {
            const QByteArray sql =
                QStringLiteral("COPY %1 (%2) FROM STDIN").arg(common::schema::sqlName(table.table), columnList(table)).toUtf8();
            PGresult* started = PQexec(m_postgres, sql.constData());
            const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
            PQclear(started);
            if (!copying)
                throw platform::Failure(QStringLiteral("PostgreSQL COPY: %1").arg(QString::fromUtf8(PQerrorMessage(m_postgres))));
            // Sent in pieces of about 64 KiB, as psql does.
            QByteArray buffer;
            const auto send = [&] {
                if (PQputCopyData(m_postgres, buffer.constData(), static_cast<int>(buffer.size())) != 1)
                    throw platform::Failure(QStringLiteral("PostgreSQL COPY: %1").arg(QString::fromUtf8(PQerrorMessage(m_postgres))));
                buffer.clear();
            };
            for (const QVariantList& row : table.rows) {
                for (int i = 0; i < row.size(); ++i) {
                    if (i > 0)
                        buffer += '\t';
                    appendCopyValue(buffer, row[i]);
                }
                buffer += '\n';
                if (buffer.size() >= 65536)
                    send();
            }
            if (!buffer.isEmpty())
                send();
            if (PQputCopyEnd(m_postgres, nullptr) != 1)
                throw platform::Failure(QStringLiteral("PostgreSQL COPY: %1").arg(QString::fromUtf8(PQerrorMessage(m_postgres))));
            bool ok = true;
            QString error;
            while (PGresult* result = PQgetResult(m_postgres)) {
                if (PQresultStatus(result) != PGRES_COMMAND_OK) {
                    ok = false;
                    error = QString::fromUtf8(PQresultErrorMessage(result));
                }
                PQclear(result);
            }
            if (!ok)
                throw platform::Failure(QStringLiteral("PostgreSQL COPY into %1: %2").arg(table.table, error));
        }
        pgExec(m_postgres, "COMMIT");
    } catch (...) {
        PQclear(PQexec(m_postgres, "ROLLBACK"));
        throw;
    }
}

} // namespace bench
