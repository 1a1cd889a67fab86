/*
 * Collects rows of bound values and sends them as multi-row INSERT or UPDATE … FROM (VALUES …)
 * statements. BatchedStatement holds the pending values and decides when to send them; the two
 * subclasses only build the SQL text for a given row count, casting wholeNumbers columns to
 * INTEGER. add sends a batch once it is full, and flush sends the remainder.
 */
#include "BatchedRows.h"

#include "platform/Database.h"

#include <algorithm>

namespace statsweep {

namespace {

// Bound values per statement: far below either engine's limit, and enough that a round trip carries a few
// dozen rows.
constexpr int kValuesPerStatement = 2000;

QString placeholder(bool wholeNumber) { return wholeNumber ? QStringLiteral("CAST(? AS INTEGER)") : QStringLiteral("?"); }

// "(?, CAST(? AS INTEGER), …), (…)" for rows rows.
QString valueRows(const QStringList& placeholders, int rows)
{
    const QString row = QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Three rows of two columns give "(?, ?), (?, ?), (?, ?)".
    return QStringList(rows, row).join(QStringLiteral(", "));
}

void execute(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery& query = platform::cachedStatement(db, sql);
    platform::execPrepared(query, values);
    // finish releases the result so the same cached statement can run again for the next batch.
    query.finish();
}

} // namespace

// Rows per statement are the value budget divided by the row width, at least 1: three values per
// row give 666 rows, and a row wider than 2000 values still goes one per statement.
BatchedStatement::BatchedStatement(QSqlDatabase db, int valuesPerRow)
    : m_db(std::move(db)), m_valuesPerRow(valuesPerRow),
      m_rowsPerStatement(std::max<int>(1, kValuesPerStatement / std::max(1, valuesPerRow)))
{
}

void BatchedStatement::add(const QVariantList& values)
{
    Q_ASSERT(values.size() == m_valuesPerRow);
    m_pending += values;
    // Values are appended flat in row order; rows short of a full batch stay pending until flush
    // is called.
    if (++m_pendingRows == m_rowsPerStatement)
        flush();
}

void BatchedStatement::flush()
{
    if (m_pendingRows == 0)
        return;
    // The text is kept per row count, so a last partial batch gets its own shorter statement while
    // full batches reuse one.
    QString& text = m_sql[m_pendingRows];
    if (text.isEmpty())
        text = sql(m_pendingRows);
    execute(m_db, text, m_pending);
    m_pending.clear();
    m_pendingRows = 0;
}

BatchedUpdate::BatchedUpdate(QSqlDatabase db, BatchedTable target, QStringList keyColumns, QString condition)
    : BatchedStatement(std::move(db), static_cast<int>(target.columns.size() + keyColumns.size())),
      m_target(std::move(target)), m_keys(std::move(keyColumns)), m_condition(std::move(condition))
{
}

QString BatchedUpdate::sql(int rows) const
{
    // VALUES columns are named column1, column2, … on both engines.
    QStringList assignments;
    QStringList placeholders;
    int n = 0;
    for (const QString& column : m_target.columns) {
        // Keys continue the numbering after the targets: targets a, b and key k give "a =
        // v.column1, b = v.column2" and "k = v.column3", so each row's values are the targets,
        // then the keys.
        assignments << QStringLiteral("%1 = v.column%2").arg(column).arg(++n);
        placeholders << placeholder(m_target.wholeNumbers.contains(column));
    }
    QStringList conditions;
    for (const QString& key : m_keys) {
        conditions << QStringLiteral("%1 = v.column%2").arg(key).arg(++n);
        placeholders << placeholder(m_target.wholeNumbers.contains(key));
    }
    if (!m_condition.isEmpty())
        conditions << m_condition;
    return QStringLiteral("UPDATE %1 SET %2 FROM (VALUES %3) AS v WHERE %4")
        .arg(m_target.table, assignments.join(QStringLiteral(", ")), valueRows(placeholders, rows),
             conditions.join(QStringLiteral(" AND ")));
}


BatchedInsert::BatchedInsert(QSqlDatabase db, BatchedTable target)
    : BatchedStatement(std::move(db), static_cast<int>(target.columns.size())), m_target(std::move(target))
{
}

QString BatchedInsert::sql(int rows) const
{
    QStringList placeholders;
    for (const QString& column : m_target.columns)
        placeholders << placeholder(m_target.wholeNumbers.contains(column));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(m_target.table, m_target.columns.join(QStringLiteral(", ")), valueRows(placeholders, rows));
}


} // namespace statsweep
