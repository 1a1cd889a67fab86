#pragma once
#include "Workloads.h"
#include "platform/Database.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace bench {

// A value as SQLite binds it, converted before the clock (texts as UTF-8).
struct BoundValue {
    enum class Kind { Null, Whole, Real, Text } kind = Kind::Null;
    qint64 whole = 0;
    double real = 0;
    QByteArray text;
};

// One statement with its rows, encoded before the clock into what the engine's client takes: on SQLite a
// one-row statement and the values bound for each row; on PostgreSQL either COPY … FROM STDIN with the
// rows in COPY's text form, or one statement with one array a column.
struct EncodedStatement {
    QByteArray sql;
    std::vector<std::vector<BoundValue>> rows; // SQLite
    QByteArray copyData;                        // PostgreSQL COPY
    std::vector<QByteArray> arrays;             // PostgreSQL, one parameter a column
};

// The statements of one transaction, in order.
struct EncodedUnit {
    std::vector<EncodedStatement> statements;
};

// What one unit of work does to one table: rows added (every column), rows changed by key (the columns that
// changed, then the key's), rows deleted by key. Keys may hold Null (a tally row of the whole subject).
struct TableChange {
    QString table;
    QStringList columns;
    std::vector<QVariantList> inserted;
    QStringList key;
    QStringList changedColumns;
    std::vector<QVariantList> changed;
    std::vector<QVariantList> deleted;
};

// The engine's real limit for writing rows, below Qt, on a connection of the engine's own client opened
// once and kept: on SQLite its C API (prepared statements, values bound); on PostgreSQL COPY FROM STDIN for
// new rows, and for rows changed or deleted by key one statement a table taking an array a column
// (UPDATE … FROM unnest(…), DELETE … USING unnest(…)). Rows are encoded first, outside the measured time.
class NativeWriter {
public:
    explicit NativeWriter(const platform::ConnectionSpec& spec);
    ~NativeWriter();
    NativeWriter(const NativeWriter&) = delete;
    NativeWriter& operator=(const NativeWriter&) = delete;

    // Every row of every table inserted: one statement (SQLite) or one COPY (PostgreSQL) per table.
    EncodedUnit encodeInserts(const std::vector<TableRows>& tables) const;
    // Deletes, then changes, then new rows of each table.
    EncodedUnit encodeChanges(const std::vector<TableChange>& tables) const;

    // Runs the unit in one transaction; throws platform::Failure on any refusal.
    void run(const EncodedUnit& unit);
    // The same, timed.
    Timing write(const EncodedUnit& unit);
    // The PostgreSQL server process of the connection; 0 on SQLite.
    int serverProcess() const;

private:
    EncodedStatement encodeInsert(const QString& table, const QStringList& columns,
                                  const std::vector<QVariantList>& rows) const;
    void encodeByKey(EncodedUnit& unit, const TableChange& change, bool update) const;
    void runSqlite(const EncodedStatement& statement);
    void runPostgres(const EncodedStatement& statement);
    sqlite3_stmt* sqliteStatement(const QByteArray& sql);
    QByteArray postgresName(const QByteArray& sql, int parameters);

    platform::Engine m_engine;
    sqlite3* m_sqlite = nullptr;
    pg_conn* m_postgres = nullptr;
    std::map<QByteArray, sqlite3_stmt*> m_prepared;
    std::map<QByteArray, QByteArray> m_names;
};

} // namespace bench
