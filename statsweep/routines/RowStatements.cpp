/*
 * Builds the one-row UPDATE and INSERT texts with ? placeholders, whose order fixes the order of a
 * row's bound values.
 */
#include "RowStatements.h"

namespace statsweep {

QString updateStatement(const QString& table, const QStringList& columns, const QStringList& keyColumns,
                        const QString& condition)
{
    QStringList assignments;
    for (const QString& column : columns)
        assignments << column + QStringLiteral(" = ?");
    QStringList conditions;
    for (const QString& key : keyColumns)
        conditions << key + QStringLiteral(" = ?");
    // The fixed condition goes last, after the key placeholders, so it takes no bound value.
    if (!condition.isEmpty())
        conditions << condition;
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(table, assignments.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" AND ")));
}

QString insertStatement(const QString& table, const QStringList& columns)
{
    // One ? per column, so columns a, b give (a, b) VALUES (?, ?).
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

} // namespace statsweep
