#pragma once
#include <QString>
#include <QStringList>

// The one-row statements the rebuild runs for tens of thousands of rows (through platform::BulkStatement,
// which prepares them once, on SQLite, and sends them many to a round trip, on PostgreSQL).
namespace statsweep {

// "UPDATE table SET c1 = ?, … WHERE k1 = ? AND … AND condition": a row's values are its columns' new values
// followed by its key's. condition is a fixed part of the key ("kbn = 1"), empty for none.
QString updateStatement(const QString& table, const QStringList& columns, const QStringList& keyColumns,
                        const QString& condition = {});
// "INSERT INTO table (c1, …) VALUES (?, …)".
QString insertStatement(const QString& table, const QStringList& columns);

} // namespace statsweep
