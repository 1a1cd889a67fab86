#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <unordered_map>
#include <vector>

namespace common::stats {

// Rows of one table read once for a unit of work, changed in memory and written back in batches: every
// changed row once, with the columns that were set; new rows in the order they were made, each with all
// its columns (Null where nothing was set), which is what an INSERT naming fewer columns leaves.
// Rows are found by their key columns; a row whose key holds a Null can be made but never found, as
// "key = ?" never matches a Null either.
class LoadedRows {
public:
    struct Row {
        std::vector<QVariant> values;
        std::vector<bool> set; // columns changed since the rows were read or last written
        bool isNew = false;
    };

    LoadedRows(QString table, QStringList columns, QStringList keyColumns);

    int column(const QString& name) const;
    const QStringList& columns() const { return m_columns; }

    // Reads the rows a WHERE clause selects, appending them. No QSqlQuery may be pending on db.
    void load(const QSqlDatabase& db, const QString& where, const QVariantList& values);

    // The first row (in reading or making order) with these key values; nullptr when none.
    Row* find(const QVariantList& key);
    // A new row with its key set (written as set, even when Null).
    Row& add(const QVariantList& key);
    // True when two read rows share a key, or a read row has a Null key value.
    bool hasAmbiguousKeys() const { return m_ambiguous; }

    static const QVariant& get(const Row& row, int column) { return row.values[column]; }
    static void set(Row& row, int column, const QVariant& value)
    {
        row.values[column] = value;
        row.set[column] = true;
    }

    std::deque<Row>& rows() { return m_rows; }

    // Writes new and changed rows; afterwards every row counts as stored and unchanged.
    void write(const QSqlDatabase& db);

private:
    QString keyOf(const QVariantList& key) const;
    QString keyOf(const Row& row) const;
    void index(std::size_t position);

    QString m_table;
    QStringList m_columns;
    std::vector<int> m_keyColumns;
    std::deque<Row> m_rows;
    std::unordered_map<QString, std::size_t> m_byKey;
    bool m_ambiguous = false;
};

} // namespace common::stats
