/*
 * Buffers rows of one table and writes them with multi-row INSERTs whose values are all bound. add
 * appends a row's values flat to m_pending and writes once m_rowsPerStatement rows are waiting;
 * finish writes whatever remains. Prepared statements are cached by row count, so a table usually
 * needs one full-size statement and one for its last partial batch. rows() counts the rows written
 * so far.
 */
#include "RowWriter.h"

#include "common/schema/Schema.h"
#include "platform/Database.h"

#include <algorithm>

namespace bench {

namespace {

// Both engines accept far more bound values per statement; this keeps statements of wide rows small.
constexpr int kValuesPerStatement = 4000;

} // namespace

QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant nullNumber() { return QVariant(QMetaType::fromType<int>()); }

// With 11 columns a statement carries 4000 / 11 = 363 rows. A row wider than 4000 values still
// gets one row per statement.
RowWriter::RowWriter(const QSqlDatabase& db, const QString& table, const QStringList& columns)
    : m_db(db), m_table(table), m_columns(columns),
      m_rowsPerStatement(std::max<int>(1, kValuesPerStatement / static_cast<int>(columns.size())))
{
}

void RowWriter::add(const QVariantList& row)
{
    Q_ASSERT(row.size() == m_columns.size());
    m_pending += row;
    ++m_pendingRows;
    if (m_pendingRows == m_rowsPerStatement)
        write(m_pendingRows);
}

void RowWriter::finish()
{
    if (m_pendingRows > 0)
        write(m_pendingRows);
}

QSqlQuery& RowWriter::statementFor(int rowCount)
{
    auto found = m_statements.find(rowCount);
    if (found != m_statements.end())
        return found->second;
    QStringList names;
    for (const QString& column : m_columns)
        names << common::schema::sqlName(column);
    const QString oneRow = QStringLiteral("(%1)").arg(QStringList(m_columns.size(), QStringLiteral("?")).join(u','));
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                            .arg(common::schema::sqlName(m_table), names.join(QStringLiteral(", ")),
                                 QStringList(rowCount, oneRow).join(u','));
    // The statement is cached under its row count and reused by every later batch of that size.
    return m_statements.emplace(rowCount, platform::prepareSql(m_db, sql)).first->second;
}

void RowWriter::write(int rowCount)
{
    platform::execPrepared(statementFor(rowCount), m_pending);
    m_rows += rowCount;
    m_pending.clear();
    m_pendingRows = 0;
}

} // namespace bench
