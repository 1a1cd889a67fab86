#pragma once
#include "Database.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

// Work that runs one statement for thousands of rows goes below Qt's drivers, on the very connection (and
// transaction) a QSqlDatabase holds: on SQLite a statement prepared on the connection's own handle, on
// PostgreSQL the rows sent down a pipeline, many to a round trip. Qt's drivers convert every value through
// QVariant and, on PostgreSQL, send each execution as its own round trip; that cost more than the engines'
// own work on the main road.
//
// Placeholders are "?" as everywhere else. Values: a null QVariant (of any type) is NULL; int, qlonglong and
// bool are whole numbers; double is a real number; anything else is sent as its text. A Qt read still open
// on the connection fares as it would with a Qt statement in the native one's place: on SQLite it goes on
// with its next row; on PostgreSQL, which runs one statement at a time, it ends (next() returns false). So
// read a Qt query to its end, or finish() it, before native work that the rest of its rows must outlast.
namespace platform {

// The one-row statements run for many rows: "INSERT INTO table (c1, …) VALUES (?, …)", and
// "UPDATE table SET c1 = ?, … WHERE k1 = ? AND … [AND condition]", whose values are the new ones followed
// by the key's (condition is a fixed part of the key, such as "kbn = 1"; empty for none).
QString insertSql(const QString& table, const QStringList& columns);
QString updateByKeySql(const QString& table, const QStringList& columns, const QStringList& keyColumns,
                       const QString& condition = {});

// The condition "column IN (texts)" for a native statement, its values appended to values. On PostgreSQL the
// texts go as one array: a long list of parameters costs the server more to take and to plan than the
// look-ups themselves, and its count leads it to scan the whole table instead of the index.
QString textInList(const QSqlDatabase& db, const QString& column, const QStringList& texts, QVariantList& values);

// An element of a PostgreSQL array's text form, appended: quoted, so that any text stays itself ("NULL",
// commas, braces); backslash and double quote escaped. A null text is NULL, unquoted.
void appendArrayElement(QByteArray& out, const QByteArray& text);

// One statement (INSERT, UPDATE or DELETE) run for many rows inside the caller's unit of work.
class BulkStatement {
public:
    BulkStatement(const QSqlDatabase& db, const QString& sql);
    ~BulkStatement(); // rows still pending are dropped, not written: call flush()
    BulkStatement(const BulkStatement&) = delete;
    BulkStatement& operator=(const BulkStatement&) = delete;

    // Runs the statement with these values, now (SQLite) or with the next round trip (PostgreSQL).
    // Throws Failure with the engine's reason.
    void add(const QVariantList& values);
    // Sends what is pending and waits for it; throws Failure with the engine's reason.
    void flush();
    // Rows the statement changed so far, summed over every run that has completed.
    qint64 rowsChanged() const;

    class Engine;

private:
    std::unique_ptr<Engine> m_engine;
};

// Stored rows of one table changed by key, inside the caller's unit of work: every row added sets the same
// columns of the rows whose key columns equal its key values ("k = ?": a Null key part matches nothing).
// On SQLite a prepared UPDATE run for each row; on PostgreSQL one statement for many rows
// (UPDATE … FROM unnest(one array a column)), as the server runs a set of rows several times cheaper than
// as many single-row statements. The types name the columns' own (as the schema has them): the rows' values are
// read as those. Values as BulkStatement takes them. A key given again before flush() sets what the row
// before it set, as two statements in that order would.
class BulkUpdate {
public:
    struct Column {
        QString name;
        ColumnType type;
    };

    BulkUpdate(const QSqlDatabase& db, const QString& table, const std::vector<Column>& setColumns,
               const std::vector<Column>& keyColumns);
    ~BulkUpdate(); // rows still pending are dropped, not written: call flush()
    BulkUpdate(const BulkUpdate&) = delete;
    BulkUpdate& operator=(const BulkUpdate&) = delete;

    // The values of the set columns, then those of the key columns. Throws Failure with the engine's reason
    // (on PostgreSQL a refused row may be reported by a later add() or by flush()).
    void add(const QVariantList& values);
    // Sends what is pending and waits for it; throws Failure with the engine's reason.
    void flush();
    // Rows the statements changed so far.
    qint64 rowsChanged() const;

    class Engine;

private:
    std::unique_ptr<Engine> m_engine;
};

// New rows for one table, in the order added, inside the caller's unit of work: on SQLite a prepared INSERT
// run for each row, on PostgreSQL one COPY that streams them all (a row-by-row INSERT costs the server an
// executor start per row). Values as BulkStatement takes them.
class BulkInsert {
public:
    BulkInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns);
    ~BulkInsert(); // rows not yet sent are dropped: call finish()
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // Throws Failure with the engine's reason (on PostgreSQL a refused row is reported by finish()).
    void add(const QVariantList& values);
    // Sends what is pending and waits for the engine; throws Failure with the engine's reason.
    void finish();

    class Engine;

private:
    std::unique_ptr<Engine> m_engine;
};

// A SELECT read through the engine's own client, forward only. Values come as Qt's drivers give them for
// the kinds that matter here: NULL as a null QVariant, whole numbers as qlonglong, real numbers as double,
// everything else (dates too) as text.
class NativeQuery {
public:
    NativeQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
    ~NativeQuery();
    NativeQuery(const NativeQuery&) = delete;
    NativeQuery& operator=(const NativeQuery&) = delete;

    bool next();
    int columnCount() const;
    bool isNull(int column) const;
    QVariant value(int column) const;
    // The value as text (a null QString for NULL), without going through QVariant.
    QString text(int column) const;
    // A whole number stored as one (or as text of one); nullopt for NULL and anything else.
    std::optional<qint64> wholeNumber(int column) const;
    // The text of a column that holds text (value() gives it as a QString), where the engine keeps it:
    // valid until next(). nullopt for NULL and for numbers.
    std::optional<QUtf8StringView> textView(int column) const;

    class Engine;

private:
    std::unique_ptr<Engine> m_engine;
};

} // namespace platform
