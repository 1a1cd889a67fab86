#pragma once
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>

// Writes many rows of one table several rows to a statement. On a database server every statement is a
// round trip, and the rebuild writes tens of thousands of rows; the SQL is one that both engines accept.
namespace statsweep {

struct BatchedTable {
    QString table;
    QStringList columns;       // written, in the order of each row's values
    QSet<QString> wholeNumbers; // columns whose values are cast, so that a server knows their type
};

// Rows collected until a statement's worth is there, then written with one statement; flush() writes the rest.
class BatchedStatement {
public:
    virtual ~BatchedStatement() = default;
    void add(const QVariantList& values);
    void flush();

protected:
    BatchedStatement(QSqlDatabase db, int valuesPerRow);
    // The statement for this many rows.
    virtual QString sql(int rows) const = 0;

private:
    QSqlDatabase m_db;
    int m_valuesPerRow;
    int m_rowsPerStatement;
    QVariantList m_pending;
    int m_pendingRows = 0;
    std::map<int, QString> m_sql; // by rows per statement
};

// UPDATE … FROM (VALUES …): every row's values are its columns' new values followed by its key's.
class BatchedUpdate : public BatchedStatement {
public:
    // condition: a fixed part of the row's key, for example "kbn = 1"; empty for none.
    BatchedUpdate(QSqlDatabase db, BatchedTable target, QStringList keyColumns, QString condition = {});

private:
    QString sql(int rows) const override;

    BatchedTable m_target;
    QStringList m_keys;
    QString m_condition;
};

// INSERT … VALUES (…), (…).
class BatchedInsert : public BatchedStatement {
public:
    BatchedInsert(QSqlDatabase db, BatchedTable target);

private:
    QString sql(int rows) const override;

    BatchedTable m_target;
};

} // namespace statsweep
