#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

struct sqlite3;
struct pg_conn;

// For the platform's own files only: the engines' handles behind a Qt connection, and how an engine's
// refusal is put into words.
namespace platform {

// nullptr when the connection is closed or on the other engine.
//
// The sqlite3 handle is the one Qt's SQLite plugin opened, and our files call the libsqlite3 this program
// links on it. That holds only while the plugin links the very same library (Debian's Qt does: it is built
// with the system SQLite); a plugin with a SQLite of its own would hand over a handle of another library's
// making. openDatabase checks it once per program, on the first SQLite connection
// (requireSameSqliteLibrary), and refuses to go on otherwise.
sqlite3* sqliteHandle(const QSqlDatabase& db);
pg_conn* postgresHandle(const QSqlDatabase& db);

// The message of a Failure for an engine's refusal: the reason a user can act on, then the engine's text
// (never the bound values).
QString describeSqlError(const QSqlError& error);

// Throws Failure, naming both versions, unless the SQLite that Qt's driver runs (its sqlite_version() and
// sqlite_source_id(), as a statement through the driver reports them) is the library this program links.
void requireSameSqliteLibrary(const QString& driverVersion, const QString& driverSourceId);
// The same for a connection's driver; asks it once per program.
void requireSameSqliteLibrary(const QSqlDatabase& db);

// Finalizes the native statements kept for the connection; SQLite refuses to close a connection that still
// has any, so every close of ours calls this first.
void finalizeNativeStatements(const QSqlDatabase& db);

} // namespace platform
