/*
 * Picks, per database connection, how rows of one table are written: multi-row statements through
 * Qt when the STATSWEEP_BATCHED environment variable is 1 and the engine is PostgreSQL, otherwise
 * one prepared statement per row on the connection's native handle. Both writers sit behind
 * RowWriter, so callers call add() for each row and flush() at the end.
 */
#include "RowWriters.h"

#include "BatchedRows.h"
#include "platform/Database.h"
#include "platform/NativeStatements.h"

namespace statsweep {

namespace {

QString joined(const QStringList& parts, const QString& separator) { return parts.join(separator); }

// One statement per row, run below Qt's driver on the connection's own handle.
class NativeRowWriter final : public RowWriter {
public:
    NativeRowWriter(const QSqlDatabase& db, const QString& sql) : m_statement(db, sql) {}
    void add(const QVariantList& values) override { m_statement.add(values); }
    void flush() override { m_statement.flush(); }

private:
    platform::BulkStatement m_statement;
};

// Several rows to a multi-row statement through Qt.
template <typename Batched>
class BatchedRowWriter final : public RowWriter {
public:
    // Forwards the constructor arguments unchanged, so one template serves both the BatchedUpdate
    // and the BatchedInsert constructors.
    template <typename... Args>
    explicit BatchedRowWriter(Args&&... args) : m_batched(std::forward<Args>(args)...) {}
    void add(const QVariantList& values) override { m_batched.add(values); }
    void flush() override { m_batched.flush(); }

private:
    Batched m_batched;
};

// qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so batching is
// off unless it is exactly 1.
bool batchedOn(const QSqlDatabase& db) { return qEnvironmentVariableIntValue("STATSWEEP_BATCHED") == 1 && platform::engineOf(db) == platform::Engine::PostgreSQL; }

} // namespace

std::unique_ptr<RowWriter> updateWriter(const QSqlDatabase& db, const WrittenTable& target, const QStringList& keyColumns,
                                        const QString& condition)
{
    if (batchedOn(db))
        return std::make_unique<BatchedRowWriter<BatchedUpdate>>(
            db, BatchedTable{target.table, target.columns, target.wholeNumbers}, keyColumns, condition);
    // Placeholders for new values come before those for keys, matching the order of each row's
    // values; the fixed condition takes none.
    QStringList assignments;
    for (const QString& column : target.columns)
        assignments << column + QStringLiteral(" = ?");
    QStringList conditions;
    for (const QString& key : keyColumns)
        conditions << key + QStringLiteral(" = ?");
    if (!condition.isEmpty())
        conditions << condition;
    return std::make_unique<NativeRowWriter>(
        db, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(target.table, joined(assignments, QStringLiteral(", ")), joined(conditions, QStringLiteral(" AND "))));
}

std::unique_ptr<RowWriter> insertWriter(const QSqlDatabase& db, const WrittenTable& target)
{
    if (batchedOn(db))
        return std::make_unique<BatchedRowWriter<BatchedInsert>>(db, BatchedTable{target.table, target.columns, target.wholeNumbers});
    // One ? per column, in the order of target.columns.
    return std::make_unique<NativeRowWriter>(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(target.table, joined(target.columns, QStringLiteral(", ")),
                     QStringList(target.columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
}

} // namespace statsweep
