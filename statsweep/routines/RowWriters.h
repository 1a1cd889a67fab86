#pragma once
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

// How the rebuild writes its tens of thousands of rows: each engine gets the way that is fastest on it.
namespace statsweep {

struct WrittenTable {
    QString table;
    QStringList columns;        // written, in the order of each row's values
    QSet<QString> wholeNumbers; // columns holding whole numbers, for engines that must be told
};

// Rows of one statement; add() may write at once or keep the row until flush().
class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual void add(const QVariantList& values) = 0;
    virtual void flush() = 0;
};

// Every row's values are its columns' new values followed by its key's; condition is a fixed part of the
// key ("kbn = 1"), empty for none.
std::unique_ptr<RowWriter> updateWriter(const QSqlDatabase& db, const WrittenTable& target,
                                        const QStringList& keyColumns, const QString& condition = {});
std::unique_ptr<RowWriter> insertWriter(const QSqlDatabase& db, const WrittenTable& target);

} // namespace statsweep
