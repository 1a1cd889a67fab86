/*
 * Keeps rows of one table in memory, indexed by their key columns read as text, so that a batch of
 * changes can be worked out on them and written back at once. load() runs a SELECT with the
 * caller's WHERE clause, either for every column or for only some columns plus the keys.
 * complete() later fetches the remaining columns of those rows by running the same clauses again.
 * find() and add() return rows by key. write() inserts the new rows and then sends, for each
 * changed row, the cells whose bit is on in its set mask as an UPDATE by key.
 */
#include "LoadedRows.h"

#include "common/schema/Schema.h"
#include "platform/Failure.h"
#include "platform/NativeStatements.h"

#include <QAnyStringView>
#include <QHashFunctions>
#include <algorithm>
#include <map>
#include <memory>

namespace common::stats {

namespace {

// Null as the engines see a bound value: a null variant, or a null text inside one.
bool isNullValue(const QVariant& value)
{
    // An invalid variant counts as Null too, so an unread cell of a blank row never matches a key.
    if (value.isNull() || !value.isValid())
        return true;
    // A QString can be null while the variant holding it is not; both are bound as SQL NULL.
    return value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->isNull();
}

// One part of a key as text; false for a Null, which never equals anything.
bool keyPart(QString& part, const QVariant& value)
{
    // A Null part makes the whole key unusable, so a row with a Null key column is never found by
    // find().
    if (isNullValue(value))
        return false;
    // Non-text values go through toString(), so a key given as the number 3 matches one read as
    // the text "3".
    part = value.typeId() == QMetaType::QString ? *static_cast<const QString*>(value.constData()) : value.toString();
    return true;
}

// The texts a column's last rows held. Rows read together repeat their codes, dates and student numbers,
// and a text taken from here shares what is kept instead of being allocated anew for every row.
class RecentTexts {
public:
    // Each column read gets its own instance, so the kept texts are those recently seen in that
    // one column.
    QVariant take(QUtf8StringView text)
    {
        // A hit returns the kept variant, whose QString shares its data with the earlier cells
        // through implicit sharing.
        for (const QVariant& kept : m_kept)
            if (QAnyStringView::equal(text, *static_cast<const QString*>(kept.constData())))
                return kept;
        // Empty text becomes a non-null empty QString, so an empty cell read from the database is
        // not mistaken for Null.
        QVariant made(text.isEmpty() ? QString(QLatin1String("")) : text.toString());
        // The first 8 distinct texts fill the list; after that the slots are replaced in turn, so
        // the 9th replaces slot 0 and the 10th replaces slot 1.
        if (m_kept.size() < kKept)
            m_kept.push_back(made);
        else
            m_kept[m_next++ % kKept] = made;
        return made;
    }

private:
    static constexpr std::size_t kKept = 8;
    std::vector<QVariant> m_kept;
    std::size_t m_next = 0;
};

} // namespace

LoadedRows::LoadedRows(QString table, QStringList columns, QStringList keyColumns)
    : m_table(std::move(table)), m_columns(std::move(columns))
{
    // The limit follows from write(), which keys its statements by a bitset of kMaxColumns bits.
    if (m_columns.size() > kMaxColumns)
        throw platform::Failure(QStringLiteral("%1: 列が多すぎます").arg(m_table));
    if (keyColumns.size() > kMaxKeyColumns)
        throw platform::Failure(QStringLiteral("%1: キーの列が多すぎます").arg(m_table));
    // column() throws if a key column is not among the columns read, so every key column is always
    // loaded.
    for (const QString& key : keyColumns)
        m_keyColumns.push_back(column(key));
    // The types recorded per column are passed to each UPDATE in write(), both for assigned
    // columns and for key columns.
    const schema::TableDef* definition = schema::findTable(m_table);
    if (!definition)
        throw platform::Failure(QStringLiteral("表がありません: %1").arg(m_table));
    for (const QString& name : m_columns) {
        const auto found = std::find_if(definition->columns.begin(), definition->columns.end(), [&](const schema::ColumnDef& def) {
            // Column names are matched to the schema without regard to case, but column() later
            // matches them exactly.
            return def.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found == definition->columns.end())
            throw platform::Failure(QStringLiteral("列がありません: %1.%2").arg(m_table, name));
        m_types.push_back(found->type);
    }
}

int LoadedRows::column(const QString& name) const
{
    const int index = static_cast<int>(m_columns.indexOf(name));
    if (index < 0)
        throw platform::Failure(QStringLiteral("列がありません: %1.%2").arg(m_table, name));
    return index;
}

std::size_t LoadedRows::KeyHash::operator()(const Key& key) const noexcept
{
    // The hash always covers three parts; parts past the number of key columns stay empty in every
    // key, so they hash alike.
    return qHashMulti(0, key.parts[0], key.parts[1], key.parts[2]);
}

template <typename Values>
std::optional<LoadedRows::Key> LoadedRows::keyOf(const Values& key) const
{
    Key made;
    std::size_t i = 0;
    // Returns no key when there are more values than parts or when any value is Null. Fewer values
    // leave the trailing parts empty.
    for (const QVariant& value : key)
        if (i >= made.parts.size() || !keyPart(made.parts[i++], value))
            return std::nullopt;
    return made;
}

std::optional<LoadedRows::Key> LoadedRows::keyOfRow(const Row& row) const
{
    Key made;
    for (std::size_t i = 0; i < m_keyColumns.size(); ++i)
        if (!keyPart(made.parts[i], row.values[m_keyColumns[i]]))
            return std::nullopt;
    return made;
}

bool LoadedRows::index(std::size_t position)
{
    std::optional<Key> key = keyOfRow(m_rows[position]);
    // The first row of a key stays the one found.
    return key && m_byKey.emplace(std::move(*key), position).second;
}

void LoadedRows::load(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                      const std::vector<int>& only)
{
    const int count = static_cast<int>(m_columns.size());
    // The columns read, in the order of the select list.
    std::vector<int> read;
    // With no column list every column is read; otherwise the keys are always added, because
    // complete() and write() both find rows by them.
    if (only.empty()) {
        for (int i = 0; i < count; ++i)
            read.push_back(i);
    } else {
        std::vector<bool> wanted(count, false);
        for (int c : m_keyColumns)
            wanted[c] = true;
        for (int c : only)
            wanted[c] = true;
        for (int i = 0; i < count; ++i)
            if (wanted[i])
                read.push_back(i);
    }
    // For example, 3 keys plus 2 other columns out of 10 makes a partial read; the 5 unread cells
    // stay invalid until complete().
    const bool partial = static_cast<int>(read.size()) < count;
    QStringList names;
    for (int c : read)
        names << m_columns[c];
    platform::NativeQuery query(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                        .arg(names.join(QStringLiteral(", ")), m_table, where),
                                values);
    // Index i is the position in the select list, so query columns are numbered by i and the row
    // cell by read[i].
    std::vector<RecentTexts> recent(read.size());
    while (query.next()) {
        Row row = blankRow();
        for (std::size_t i = 0; i < read.size(); ++i) {
            const int column = static_cast<int>(i);
            if (const std::optional<QUtf8StringView> text = query.textView(column))
                row.values[read[i]] = recent[i].take(*text);
            else
                row.values[read[i]] = query.value(column);
        }
        row.partial = partial;
        m_rows.push_back(std::move(row));
        // Any row that cannot be indexed marks the table ambiguous, which the caller reads through
        // hasAmbiguousKeys().
        if (!index(m_rows.size() - 1))
            m_ambiguous = true;
    }
    if (partial) {
        // complete() uses a single list of missing columns, so all partial loads before it must
        // have read the same columns.
        if (m_partial && m_partialRead != read)
            throw platform::Failure(QStringLiteral("%1: 一部の列だけの読み込みは同じ列でしか重ねられません").arg(m_table));
        m_partial = true;
        m_partialRead = read;
        // The clause and its bound values are kept so complete() can select the same rows again.
        m_partialLoads.push_back({where, values});
    }
}

bool LoadedRows::hasColumn(int column) const
{
    // Before any partial load, or after complete(), every column counts as present.
    return !m_partial || std::find(m_partialRead.begin(), m_partialRead.end(), column) != m_partialRead.end();
}

void LoadedRows::complete(const QSqlDatabase& db)
{
    if (!m_partial)
        return;
    const int count = static_cast<int>(m_columns.size());
    std::vector<bool> wasRead(count, false);
    for (int c : m_partialRead)
        wasRead[c] = true;
    std::vector<int> missing;
    for (int i = 0; i < count; ++i)
        if (!wasRead[i])
            missing.push_back(i);
    // Keys come first in the select list, so query column i < keys is key part i and the missing
    // columns follow.
    QStringList names;
    for (int c : m_keyColumns)
        names << m_columns[c];
    for (int c : missing)
        names << m_columns[c];
    const int keys = static_cast<int>(m_keyColumns.size());
    std::vector<QVariant> key(keys);
    for (const Clause& clause : m_partialLoads) {
        platform::NativeQuery query(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                            .arg(names.join(QStringLiteral(", ")), m_table, clause.where),
                                    clause.values);
        while (query.next()) {
            for (int i = 0; i < keys; ++i)
                key[i] = query.value(i);
            // The key values from the second read go through the same text conversion as loaded
            // rows, so they match the index.
            const std::optional<Key> text = keyOf(key);
            const auto found = text ? m_byKey.find(*text) : m_byKey.end();
            if (found == m_byKey.end())
                continue;
            Row& row = m_rows[found->second];
            // New rows were never read, and rows already read whole keep their values, including
            // any changes made since.
            if (row.isNew || !row.partial)
                continue;
            for (std::size_t i = 0; i < missing.size(); ++i)
                row.values[missing[i]] = query.value(keys + static_cast<int>(i));
            row.partial = false;
        }
    }
    // All clauses are dropped once done, so a later partial load may use a different set of
    // columns.
    m_partial = false;
    m_partialLoads.clear();
}

LoadedRows::Row* LoadedRows::find(std::initializer_list<QVariant> key)
{
    const std::optional<Key> text = keyOf(key);
    if (!text)
        return nullptr;
    const auto found = m_byKey.find(*text);
    return found == m_byKey.end() ? nullptr : &m_rows[found->second];
}

LoadedRows::Row LoadedRows::blankRow()
{
    // Made with the arena's allocator: a vector moved keeps it, one assigned would not.
    return Row{std::pmr::vector<QVariant>(static_cast<std::size_t>(m_columns.size()),
                                          std::pmr::polymorphic_allocator<QVariant>(&m_arena)),
               {}, false, false};
}

LoadedRows::Row& LoadedRows::add(std::initializer_list<QVariant> key)
{
    Row row = blankRow();
    // Being new, the row is written by INSERT with all its columns, not by UPDATE.
    row.isNew = true;
    std::size_t i = 0;
    for (const QVariant& value : key) {
        if (i >= m_keyColumns.size())
            break;
        set(row, m_keyColumns[i++], value);
    }
    m_rows.push_back(std::move(row));
    // If the key already exists the index keeps the older row, and find() does not return this
    // one.
    index(m_rows.size() - 1);
    return m_rows.back();
}

void LoadedRows::write(const QSqlDatabase& db)
{
    // New rows first and in the order they were made, so the engines keep them in the order the
    // row-by-row update gives them.
    std::unique_ptr<platform::BulkStatement> insert;
    // Changed rows, one statement per set of changed columns.
    std::unordered_map<std::bitset<kMaxColumns>, std::unique_ptr<platform::BulkUpdate>> updates;
    std::vector<platform::BulkUpdate*> order; // statements in the order first used
    const int count = static_cast<int>(m_columns.size());
    QVariantList values;
    // Inserts go out before any update, and each row follows the order in which add() made them.
    for (Row& row : m_rows) {
        if (row.isNew) {
            if (!insert)
                insert = std::make_unique<platform::BulkStatement>(db, platform::insertSql(m_table, m_columns));
            insert->add(QVariantList(row.values.begin(), row.values.end()));
        }
    }
    if (insert)
        insert->flush();
    for (Row& row : m_rows) {
        if (row.isNew) {
            // A row just inserted already holds all its values, so its marks are cleared and it
            // gets no UPDATE as well.
            row.isNew = false;
            row.set.reset();
            continue;
        }
        values.clear();
        for (int i = 0; i < count; ++i)
            if (row.set[i])
                values << row.values[i];
        // A loaded row that nothing changed is not written.
        if (values.isEmpty())
            continue;
        // The bound values are the changed cells in column order, followed by the keys for the
        // WHERE, matching the assigned and key lists built below.
        for (int c : m_keyColumns)
            values << row.values[c];
        // Rows with the same changed columns share one statement; for example, rows that changed
        // only jcnt all go into one batch.
        auto& statement = updates[row.set];
        if (!statement) {
            std::vector<platform::BulkUpdate::Column> assigned;
            for (int i = 0; i < count; ++i)
                if (row.set[i])
                    assigned.push_back({m_columns[i], m_types[i]});
            std::vector<platform::BulkUpdate::Column> keys;
            for (int c : m_keyColumns)
                keys.push_back({m_columns[c], m_types[c]});
            statement = std::make_unique<platform::BulkUpdate>(db, m_table, assigned, keys);
            order.push_back(statement.get());
        }
        statement->add(values);
        row.set.reset();
    }
    // Statements are flushed in the order they were first used, so the order of updates follows
    // the order of the rows.
    for (platform::BulkUpdate* statement : order)
        statement->flush();
}

} // namespace common::stats
