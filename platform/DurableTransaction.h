#pragma once
#include "Database.h"

namespace platform {

// A unit of work whose commit is on disk when commit() returns, for work that acts outside the database
// on the strength of it: the reader intake deletes a touch file once its lines are committed, and a power
// cut must not then take the stored lines with it. SQLite syncs its log at this commit, as it does not at
// an ordinary one; PostgreSQL waits for its log to reach the disk, whatever the session was told.
// Made outside any transaction on its connection.
class DurableTransaction {
public:
    explicit DurableTransaction(QSqlDatabase db);
    void commit();

private:
    // Holds the connection's sync setting for the life of the transaction, then puts the earlier one back.
    class SyncSetting {
    public:
        explicit SyncSetting(const QSqlDatabase& db);
        ~SyncSetting();
        SyncSetting(const SyncSetting&) = delete;
        SyncSetting& operator=(const SyncSetting&) = delete;

    private:
        QSqlDatabase m_db;
        QVariant m_earlier; // SQLite's level before; invalid when nothing is to be put back
    };

    QSqlDatabase m_db;
    SyncSetting m_sync;               // set before the transaction begins, put back after it ends
    SqlTransaction m_transaction;
};

} // namespace platform
