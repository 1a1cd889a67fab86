/*
 * Simulates another program holding a table for writing. A second connection, named by kOther,
 * opens a transaction and keeps it until destruction. The program's own connection gets minimal
 * waits, so its attempts fail quickly.
 */
#include "HeldDatabase.h"

#include "platform/Database.h"

namespace {
const QString kOther = QStringLiteral("held_by_another_program");
}

HeldDatabase::HeldDatabase(const QString& connectionString, const QString& table, const QSqlDatabase& programsConnection)
{
    m_other = platform::openDatabase(connectionString, kOther);
    const bool sqlite = platform::engineOf(m_other) == platform::Engine::SQLite;
    // On SQLite, BEGIN IMMEDIATE takes the database write lock at once.
    platform::runSql(m_other, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    if (!sqlite)
        platform::runSql(m_other, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table)); // reads go on
    // A limit of 1 for waiting and turns makes blocked writes fail almost at once.
    platform::setBusyTimeout(programsConnection, 1);
    platform::setTurnLimit(programsConnection, 1);
}

HeldDatabase::~HeldDatabase()
{
    platform::runSql(m_other, QStringLiteral("ROLLBACK"));
    // The handle is dropped before closeDatabase, so no copy of the connection is still alive when
    // it closes.
    m_other = QSqlDatabase();
    platform::closeDatabase(kOther);
}
