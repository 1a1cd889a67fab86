#include "DurableTransaction.h"
#include "TestHook.h"

namespace platform {

DurableTransaction::SyncSetting::SyncSetting(const QSqlDatabase& db) : m_db(db)
{
    if (engineOf(m_db) != Engine::SQLite)
        return;
    // SQLite takes the level only outside a transaction, and a connection opened anew starts at the
    // session's ordinary level: a read-only connection is opened anew here, before the level is set.
    reopenIfReadOnly(m_db);
    m_earlier = scalarSql(m_db, QStringLiteral("PRAGMA synchronous"));
    // FULL: in WAL mode the log is synced at every commit, not only at a checkpoint.
    runSql(m_db, QStringLiteral("PRAGMA synchronous = FULL"));
}

DurableTransaction::SyncSetting::~SyncSetting()
{
    if (!m_earlier.isValid())
        return;
    QSqlQuery restore(m_db);
    restore.exec(QStringLiteral("PRAGMA synchronous = %1").arg(m_earlier.toInt()));
}

DurableTransaction::DurableTransaction(QSqlDatabase db) : m_db(db), m_sync(db), m_transaction(db)
{
    // A server or session told not to wait for its log (synchronous_commit off) waits for this commit.
    if (engineOf(m_db) == Engine::PostgreSQL)
        runSql(m_db, QStringLiteral("SET LOCAL synchronous_commit = on"));
}

void DurableTransaction::commit()
{
    m_transaction.commit();
    testHook("durable-commit");
}

} // namespace platform
