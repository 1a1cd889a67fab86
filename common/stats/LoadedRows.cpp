#include "LoadedRows.h"

#include "platform/Failure.h"
#include "platform/NativeStatements.h"

#include <map>
#include <memory>

namespace common::stats {

namespace {

constexpr QChar kKeySeparator = QChar(0x1f);

// Null as the engines see a bound value: a null variant, or a null text inside one.
bool isNullValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return true;
    return value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->isNull();
}

} // namespace

LoadedRows::LoadedRows(QString table, QStringList columns, QStringList keyColumns)
    : m_table(std::move(table)), m_columns(std::move(columns))
{
    for (const QString& key : keyColumns)
        m_keyColumns.push_back(column(key));
}

int LoadedRows::column(const QString& name) const
{
    const int index = static_cast<int>(m_columns.indexOf(name));
    if (index < 0)
        throw platform::Failure(QStringLiteral("列がありません: %1.%2").arg(m_table, name));
    return index;
}

QString LoadedRows::keyOf(const QVariantList& key) const
{
    QString text;
    for (const QVariant& value : key) {
        if (isNullValue(value))
            return QString(); // a Null never equals anything
        text += value.toString() + kKeySeparator;
    }
    return text;
}

QString LoadedRows::keyOf(const Row& row) const
{
    QVariantList key;
    for (int c : m_keyColumns)
        key << row.values[c];
    return keyOf(key);
}

void LoadedRows::index(std::size_t position)
{
    const QString key = keyOf(m_rows[position]);
    if (key.isNull())
        return;
    m_byKey.emplace(key, position); // the first row of a key stays the one found
}

void LoadedRows::load(const QSqlDatabase& db, const QString& where, const QVariantList& values)
{
    platform::NativeQuery query(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                        .arg(m_columns.join(QStringLiteral(", ")), m_table, where),
                                values);
    const int count = static_cast<int>(m_columns.size());
    while (query.next()) {
        Row row;
        row.values.reserve(count);
        for (int i = 0; i < count; ++i)
            row.values.push_back(query.value(i));
        row.set.assign(count, false);
        const QString key = keyOf(row);
        if (key.isNull() || m_byKey.count(key))
            m_ambiguous = true;
        m_rows.push_back(std::move(row));
        index(m_rows.size() - 1);
    }
}

LoadedRows::Row* LoadedRows::find(const QVariantList& key)
{
    const QString text = keyOf(key);
    if (text.isNull())
        return nullptr;
    const auto found = m_byKey.find(text);
    return found == m_byKey.end() ? nullptr : &m_rows[found->second];
}

LoadedRows::Row& LoadedRows::add(const QVariantList& key)
{
    Row row;
    row.values.resize(m_columns.size());
    row.set.assign(m_columns.size(), false);
    row.isNew = true;
    for (std::size_t i = 0; i < m_keyColumns.size(); ++i)
        set(row, m_keyColumns[i], key.value(static_cast<int>(i)));
    m_rows.push_back(std::move(row));
    index(m_rows.size() - 1);
    return m_rows.back();
}

void LoadedRows::write(const QSqlDatabase& db)
{
    // New rows first and in the order they were made, so the engines keep them in the order the
    // row-by-row update gives them.
    std::unique_ptr<platform::BulkStatement> insert;
    // Changed rows, one statement per set of changed columns.
    std::map<QString, std::unique_ptr<platform::BulkStatement>> updates;
    const int count = static_cast<int>(m_columns.size());
    for (Row& row : m_rows) {
        if (row.isNew) {
            if (!insert)
                insert = std::make_unique<platform::BulkStatement>(
                    db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_table, m_columns.join(QStringLiteral(", ")),
                                 QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "))));
            insert->add(QVariantList(row.values.begin(), row.values.end()));
        }
    }
    if (insert)
        insert->flush();
    for (Row& row : m_rows) {
        if (row.isNew) {
            row.isNew = false;
            row.set.assign(count, false);
            continue;
        }
        QStringList assignments;
        QVariantList values;
        for (int i = 0; i < count; ++i) {
            if (!row.set[i])
                continue;
            assignments << m_columns[i] + QStringLiteral(" = ?");
            values << row.values[i];
        }
        if (assignments.isEmpty())
            continue;
        QStringList conditions;
        for (int c : m_keyColumns) {
            conditions << m_columns[c] + QStringLiteral(" = ?");
            values << row.values[c];
        }
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(m_table, assignments.join(QStringLiteral(", ")),
                                     conditions.join(QStringLiteral(" AND ")));
        auto& statement = updates[sql];
        if (!statement)
            statement = std::make_unique<platform::BulkStatement>(db, sql);
        statement->add(values);
        row.set.assign(count, false);
    }
    for (auto& [sql, statement] : updates)
        statement->flush();
}

} // namespace common::stats
