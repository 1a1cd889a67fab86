#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>

namespace bench {

// Writes many rows of one table with multi-row INSERTs, every value bound. Used to lay down the
// synthetic school quickly; the measured baselines use one single-row prepared statement instead.
class RowWriter {
public:
    RowWriter(const QSqlDatabase& db, const QString& table, const QStringList& columns);
    void add(const QVariantList& row);
    // Writes what is still pending.
    void finish();
    int rows() const { return m_rows; }

private:
    void write(int rowCount);
    QSqlQuery& statementFor(int rowCount);

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    QVariantList m_pending;
    int m_pendingRows = 0;
    int m_rows = 0;
    std::map<int, QSqlQuery> m_statements;
};

// A NULL of the column's kind.
QVariant nullText();
QVariant nullNumber();

} // namespace bench
