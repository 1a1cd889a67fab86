/*
 * Fixture for the settings tests on both databases. Each schema table definition says whether the
 * table lives in the master or the attendance database. The helpers give every table at least one
 * row, count the rows of each table that exists, and list the empty tables. emptyTables builds on
 * rowCounts, so a dropped table is neither counted nor reported as empty.
 */
#pragma once
#include "TestDatabases.h"
#include "common/schema/Schema.h"
#include <QMap>
#include <ostream>

// Lets googletest print a QString in failure output as quoted text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// 初期設定's tests: the settings row and every table of both databases.
class SettingsTest : public DbTest {
protected:
    const QSqlDatabase& databaseOf(const common::schema::TableDef& table) const
    {
        // Any table not marked Master lives in the attendance database.
        return table.database == common::schema::DatabaseKind::Master ? ctx.master : ctx.attendance;
    }
    // Gives every table of both databases at least one row.
    void fillEveryTable()
    {
        using common::schema::sqlName;
        for (const common::schema::TableDef& table : common::schema::tables()) {
            const QSqlDatabase& db = databaseOf(table);
            // Tables that already have rows are skipped, so repeated calls add nothing.
            if (count(db, QStringLiteral("SELECT COUNT(*) FROM ") + sqlName(table.name)) > 0)
                continue;
            const common::schema::ColumnDef& first = table.columns.front();
            // Only the first column is written: text "1" for a text column and integer 1
            // otherwise. The other columns are left out of the insert.
            const QVariant value = first.type == platform::ColumnType::Text ? QVariant(QStringLiteral("1")) : QVariant(1);
            sql(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(sqlName(table.name), sqlName(first.name)),
                {value});
        }
    }
    // Row count of every table that still exists, by name.
    QMap<QString, int> rowCounts()
    {
        QMap<QString, int> counts;
        for (const common::schema::TableDef& table : common::schema::tables()) {
            const QSqlDatabase& db = databaseOf(table);
            // Tables that no longer exist are skipped instead of making the COUNT query fail.
            if (platform::tableExists(db, table.name))
                counts[table.name] = count(db, QStringLiteral("SELECT COUNT(*) FROM ") + common::schema::sqlName(table.name));
        }
        return counts;
    }
    // The tables without a row.
    QStringList emptyTables()
    {
        QStringList empty;
        const QMap<QString, int> counts = rowCounts();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value() == 0)
                empty << it.key();
        empty.sort();
        return empty;
    }
};
