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
sqlite3* sqliteHandle(const QSqlDatabase& db);
pg_conn* postgresHandle(const QSqlDatabase& db);

// The message of a Failure for an engine's refusal: the reason a user can act on, then the engine's text
// (never the bound values).
QString describeSqlError(const QSqlError& error);

// Finalizes the native statements kept for the connection; SQLite refuses to close a connection that still
// has any, so every close of ours calls this first.
void finalizeNativeStatements(const QSqlDatabase& db);

} // namespace platform
