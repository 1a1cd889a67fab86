#pragma once
#include "platform/Database.h"
#include <QSqlDatabase>
#include <QString>
#include <vector>

// The one schema of both databases, spelled per engine from this table of definitions.
namespace common::schema {

enum class DatabaseKind { Master, Attendance };

// The longest text a key column (a student number, a subject code) takes: the tables' text columns held up to
// 255 characters, and a key much longer does not fit into an index row on PostgreSQL.
constexpr int kMaxKeyLength = 255;

// Whether a text holds a control character (NUL and DEL included), which no key column may hold.
inline bool holdsControlCharacter(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// A text a key column can hold as it stands. Anything else the engines refuse or store as something else.
inline bool fitsKeyColumn(QStringView key)
{
    return key.size() <= kMaxKeyLength && !holdsControlCharacter(key);
}

struct ColumnDef {
    QString name;
    platform::ColumnType type;
    QString defaultValue; // SQL literal, empty for none
};

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
    bool whereUpdatesSpareIt = false; // made only where updates spare untouched indexes (see the table's note)
};

struct TableDef {
    QString name;
    DatabaseKind database;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
};

const std::vector<TableDef>& tables();
const TableDef* findTable(const QString& name);

// A name as it goes into SQL: double-quoted in its one fixed spelling when it starts with a digit or is a
// reserved word, otherwise unquoted.
QString sqlName(const QString& name);

// Creates every missing table (and index) of the database. Existing tables are left as they are.
void createSchema(const QSqlDatabase& db, DatabaseKind kind);

// The rows prepared at installation, each written only when missing: the settings row 期, the reader
// format row, the question sets, output pattern 1 and a Periodlist row.
void writeInstallationData(const QSqlDatabase& master);

} // namespace common::schema
