#pragma once
#include "platform/Database.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <bitset>
#include <deque>
#include <initializer_list>
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <vector>

namespace common::stats {

// Rows of one table read once for a unit of work, changed in memory and written back in batches: every
// changed row once, with the columns that were set; new rows in the order they were made, each with all
// its columns (Null where nothing was set), which is what an INSERT naming fewer columns leaves.
// Rows are found by their key columns; a row whose key holds a Null can be made but never found, as
// "key = ?" never matches a Null either.
//
// Rows may be read with only some of their columns (the ones a unit of work is known to need); complete()
// reads the rest before anything needs them. Only a read row can lack columns: new rows have them all.
class LoadedRows {
public:
    // The widest table kept this way (the lesson tallies: 105 columns).
    static constexpr int kMaxColumns = 128;

    struct Row {
        std::pmr::vector<QVariant> values; // from the rows' arena
        std::bitset<kMaxColumns> set; // columns changed since the rows were read or last written
        bool isNew = false;
        bool partial = false; // read without some columns (see complete())
    };

    // The table and its columns as the schema has them (their types decide how changed rows are sent).
    LoadedRows(QString table, QStringList columns, QStringList keyColumns);

    int column(const QString& name) const;
    const QStringList& columns() const { return m_columns; }

    // Reads the rows a WHERE clause selects, appending them. No QSqlQuery may be pending on db.
    // With `only` given, reads those columns (and the key columns) alone; the others stay unread until
    // complete() is called with the same clause.
    void load(const QSqlDatabase& db, const QString& where, const QVariantList& values,
              const std::vector<int>& only = {});
    // Reads the columns the partial loads left out (every partial load reads the same columns). Rows are
    // matched by key: a row whose key is ambiguous keeps what it had. Does nothing when all was read.
    void complete(const QSqlDatabase& db);
    bool isPartial() const { return m_partial; }
    // True when every row read has this column.
    bool hasColumn(int column) const;

    // The first row (in reading or making order) with these key values; nullptr when none.
    Row* find(std::initializer_list<QVariant> key);
    // A new row with its key set (written as set, even when Null).
    Row& add(std::initializer_list<QVariant> key);
    // True when two read rows share a key, or a read row has a Null key value.
    bool hasAmbiguousKeys() const { return m_ambiguous; }

    static const QVariant& get(const Row& row, int column) { return row.values[column]; }
    static void set(Row& row, int column, const QVariant& value)
    {
        row.values[column] = value;
        row.set[column] = true;
    }

    std::pmr::deque<Row>& rows() { return m_rows; }

    // Writes new and changed rows; afterwards every row counts as stored and unchanged.
    void write(const QSqlDatabase& db);

    // The most key columns a table kept this way has (the lesson tallies: subject, kind, student).
    static constexpr int kMaxKeyColumns = 3;

private:
    // A row's key values as texts (sharing the row's own where they are texts already).
    struct Key {
        std::array<QString, kMaxKeyColumns> parts;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    // nullopt when a part is Null: such a key matches nothing.
    template <typename Values>
    std::optional<Key> keyOf(const Values& key) const;
    std::optional<Key> keyOfRow(const Row& row) const;
    Row blankRow(); // every column Null
    // Indexes the row by its key; false when the key holds a Null or belongs to an earlier row.
    bool index(std::size_t position);

    QString m_table;
    QStringList m_columns;
    std::vector<platform::ColumnType> m_types; // of m_columns
    std::vector<int> m_keyColumns;
    // The rows and their index come from one arena, given back whole with this object: a unit of work
    // reads thousands of rows, and allocating and freeing each piece alone cost more than reading it.
    std::pmr::monotonic_buffer_resource m_arena;
    std::pmr::deque<Row> m_rows{&m_arena};
    std::pmr::unordered_map<Key, std::size_t, KeyHash> m_byKey{&m_arena};
    bool m_ambiguous = false;
    bool m_partial = false;
    std::vector<int> m_partialRead; // the columns a partial load read
    struct Clause {
        QString where;
        QVariantList values;
    };
    std::vector<Clause> m_partialLoads; // to read the rest with
};

} // namespace common::stats
