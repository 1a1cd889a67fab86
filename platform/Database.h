#pragma once
#include "Failure.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

// The one place that knows SQLite from PostgreSQL. Everything else talks SQL that both accept.
namespace platform {

enum class Engine { SQLite, PostgreSQL };

struct ConnectionSpec {
    Engine engine = Engine::SQLite;
    QString dataSource; // SQLite file
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password; // never logged or shown
};

// Parses "Provider=SQLite;Data Source=…" or "Provider=PostgreSQL;Host=…;Port=…;Database=…;User ID=…;Password=…".
// Keys are matched without regard to case. Throws Failure on an unknown provider or a missing key.
ConnectionSpec parseConnectionString(const QString& connectionString);

enum class OpenMode {
    MustExist, // a missing SQLite file is an error (programs never create databases)
    Create     // the set-up routine: a missing SQLite file is created
};

// Which of the suite's two databases a connection serves. Units of work take that database's turn (see
// SqlTransaction), so that a school may also keep both in one PostgreSQL database. A connection opened
// without a role takes the attendance database's turn.
enum class DatabaseRole { Master, Attendance };

// Opens (or returns the already open) connection of this name. Throws Failure with a message that never
// contains the connection string or the password.
QSqlDatabase openDatabase(const QString& connectionString, const QString& connectionName,
                          OpenMode mode = OpenMode::MustExist, DatabaseRole role = DatabaseRole::Attendance);
QSqlDatabase openDatabase(const ConnectionSpec& spec, const QString& connectionName,
                          OpenMode mode = OpenMode::MustExist, DatabaseRole role = DatabaseRole::Attendance);

// Closes a connection opened with openDatabase and forgets it, with its cached statements.
void closeDatabase(const QString& connectionName);

Engine engineOf(const QSqlDatabase& db);

// Column types of the one schema, spelled for the engine.
enum class ColumnType { Text, Integer, Real };
QString columnTypeName(ColumnType type, Engine engine);
// A column's type as CREATE TABLE gives it on the connection's engine: text is ordered code unit by code
// unit on both engines, whatever collation a PostgreSQL database was created with.
QString columnDefinitionType(const QSqlDatabase& db, ColumnType type);
// True when an update rewrites only the indexes whose columns it changes (SQLite). On PostgreSQL a row
// version that leaves its page takes an entry in every index, so an index over columns that are read
// alone may cost more than the scan it saves.
bool updatesSpareUntouchedIndexes(const QSqlDatabase& db);
// The hidden column that gives a row's place in its table (SQLite's rowid, PostgreSQL's ctid): ordering by
// it keeps rows of equal keys in the order they were stored.
QString rowPlaceColumn(const QSqlDatabase& db);

// ---- Connection strings ---------------------------------------------------------------------------

// The connection string of a database file in a folder on the embedded engine ("***" for the installation
// root), the suite's default.
QString fileConnectionString(const QString& folder, const QString& databaseFile);
// The file of a database on the embedded engine; empty for a database on a server.
QString databaseFileOf(const ConnectionSpec& spec);
// What names the database to a user: its file, or its name on the server.
QString shownDatabaseName(const ConnectionSpec& spec);
// Where the database is: the folder of its file, or "host:port/database".
QString databasePlace(const ConnectionSpec& spec);
// A consistent copy of a database file into a new file, also while a program has it open and its latest
// pages are still in the write-ahead file beside it (a copy of the file alone would miss them).
void copyDatabaseFile(const QString& from, const QString& to);

// True when the table exists (names compared without regard to case).
bool tableExists(const QSqlDatabase& db, const QString& table);

// Inside a transaction: keeps every other writer of the table waiting until the transaction ends, for work
// that reads rows once and writes them back later; other units of work wait for their turn anyway (see
// SqlTransaction), this holds off statements run outside any. SQLite needs nothing here: it has one writer
// at a time and refuses to commit a write over rows another connection changed since this one read them.
void lockTableForWriting(const QSqlDatabase& db, const QString& table);

// Reclaims space: SQLite VACUUM, PostgreSQL VACUUM (FULL, ANALYZE).
void compactDatabase(QSqlDatabase db);

// Statement helpers: prepare, bind every value, execute; throw Failure naming the statement's error.
QSqlQuery runSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalarSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// Executes an already prepared query again with new values (for loops over many rows).
void execPrepared(QSqlQuery& query, const QVariantList& values);
QSqlQuery prepareSql(const QSqlDatabase& db, const QString& sql);
// The same statement prepared once per opened connection and reused, for work that runs it thousands of
// times (a reader intake). A connection opened again gets freshly prepared statements.
QSqlQuery& cachedStatement(const QSqlDatabase& db, const QString& sql);

// Value of a column of the current row, the name matched without regard to case.
QVariant field(const QSqlQuery& query, const QString& column);
// Null and empty text both read as "".
QString fieldText(const QSqlQuery& query, const QString& column);

// The refusal of a unit of work that did not get its turn, or of a statement another program kept waiting.
inline const QString kDatabaseBusyMessage =
    QStringLiteral("データベースがほかのプログラムで使用中のため、書き込めませんでした。");

// One unit of work is one transaction, rolled back unless committed.
//
// Units of work on a database take turns, whichever program runs them: each waits until the one before has
// committed or rolled back, then reads what it left. So units that read stored rows to decide what to write
// give the result of running one after the other, on either engine. A unit waits for its turn as long as
// the other program works, up to the turn limit (setTurnLimit), showing that it waits once it has waited
// about a second (TurnWait); one that does not get its turn within the limit throws Failure with
// kDatabaseBusyMessage and has changed nothing. A unit of work on both databases begins on the master
// database first, as every such unit does, so that two of them never wait for each other.
//
// Nothing may ask or tell the user while a unit of work is open: another program's unit would wait for
// the answer. Test builds fail a test that does (see Dialogs.h).
//
// Nor may a unit of work begin while a read of its own connection is still open (read a query to its end,
// or finish() it, first). On SQLite that read keeps the snapshot it began on, and once another program has
// written the unit could never take the write lock: it is refused at once with kDatabaseBusyMessage, the
// open statement named in the log, instead of waiting out the turn limit. PostgreSQL has no such wait (Qt's
// driver drops the rest of an open forward-only read when the unit's first statement is sent). Test builds
// fail a test that begins a unit of work beside an open read, where the engine shows it (SQLite).
class SqlTransaction {
public:
    explicit SqlTransaction(QSqlDatabase db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// ---- Nested units of work and the state of a connection --------------------------------------------

// How long a statement of a unit of work on this connection waits for a table that another program holds
// outside its turn (a compaction, a lock taken by hand), and on SQLite a write outside any unit, before it
// gives up with kDatabaseBusyMessage. Every connection opens with ten seconds; tests shorten it. Reads
// outside units of work take no time-out on either engine.
void setBusyTimeout(const QSqlDatabase& db, int milliseconds);

// How long in all a unit of work on this connection waits for its turn before it gives up: far longer than
// the longest unit of work of a large school (the statistics rebuild), so that only a program that never
// ends its unit turns others away. Every connection opens with kTurnLimitMilliseconds; tests shorten it.
constexpr int kTurnLimitMilliseconds = 10 * 60 * 1000;
void setTurnLimit(const QSqlDatabase& db, int milliseconds);

// How a program shows that a unit of work waits for its turn. The programs with windows show a busy cursor
// (platform_ui's QtTurnWait); programs without windows show nothing.
class TurnWait {
public:
    virtual ~TurnWait() = default;
    // The unit has waited about a second and waits on; called again after every further short slice of the
    // wait, each a point where the window may repaint.
    virtual void waiting(int waitedMilliseconds) = 0;
    // The turn came, or the unit gave up, after waiting() was called.
    virtual void waitOver() = 0;
};
// Replaces the process's indication (nullptr: none). The caller keeps ownership.
void setTurnWait(TurnWait* wait);
TurnWait* turnWait();

// The number of units of work open in this process, on any connection.
int openUnitsOfWork();

#ifdef VELMORA_TEST_HOOKS
// Test builds refuse a unit of work begun while a read of its connection is open: refusal runs with the
// connection's name and the open statements' text, and the unit then goes on as it would. Without one
// set, the program stops at once (qFatal), so that a test's child process fails too.
void onUnitOfWorkWhileReading(std::function<void(const QString& connectionAndStatements)> refusal);
#endif

// True when a transaction is open on the connection. The engine itself is asked, so a transaction begun
// by any routine on that connection counts.
bool transactionOpen(const QSqlDatabase& db);

// SQLite opens a file it may not write read-only, and the connection stays read-only after the file is
// writable again. Opens such a connection anew (same name, same file; every copy of the handle follows),
// so that the next unit of work writes once the files allow it. Does nothing to any other connection.
void reopenIfReadOnly(QSqlDatabase db);

// A unit of work that may also run inside another: within a transaction already open on its connection a
// savepoint, which rolls back alone unless committed; outside one a transaction of its own.
class SqlSavepoint {
public:
    explicit SqlSavepoint(QSqlDatabase db);
    ~SqlSavepoint();
    SqlSavepoint(const SqlSavepoint&) = delete;
    SqlSavepoint& operator=(const SqlSavepoint&) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    QString m_name; // empty: the guard holds a transaction of its own
    bool m_done = false;
    std::optional<SqlTransaction> m_transaction;
};

} // namespace platform
