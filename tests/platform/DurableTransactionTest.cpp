#include "TestDatabases.h"
#include "platform/DurableTransaction.h"
#include <gtest/gtest.h>

using namespace platform;

// A durable unit of work waits for its commit to reach the disk, whatever the connection does otherwise;
// the connection's own setting is back once the unit ends, committed or not.
class DurableTransactionTest : public DbTest {
protected:
    // What the engine does at a commit on this connection: SQLite's synchronous level (1 NORMAL, 2 FULL),
    // PostgreSQL's synchronous_commit.
    QString syncSetting()
    {
        return scalarSql(ctx.attendance, engine() == Engine::SQLite ? QStringLiteral("PRAGMA synchronous")
                                                                    : QStringLiteral("SHOW synchronous_commit"))
            .toString();
    }
};

TEST_P(DurableTransactionTest, TheCommitIsSyncedAndTheConnectionsOwnSettingComesBack)
{
    const bool sqlite = engine() == Engine::SQLite;
    // A PostgreSQL session (or server) that does not wait for its log.
    if (!sqlite)
        sql(ctx.attendance, QStringLiteral("SET synchronous_commit = off"));
    const QString ordinary = sqlite ? QStringLiteral("1") : QStringLiteral("off");
    const QString durable = sqlite ? QStringLiteral("2") : QStringLiteral("on");
    ASSERT_EQ(syncSetting(), ordinary);

    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        {
            DurableTransaction transaction(ctx.attendance);
            EXPECT_EQ(syncSetting(), durable);
            sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"),
                {commit ? QStringLiteral("1") : QStringLiteral("2"), QStringLiteral("A01")});
            if (commit)
                transaction.commit();
        }
        EXPECT_EQ(syncSetting(), ordinary);
        EXPECT_FALSE(transactionOpen(ctx.attendance));
    }
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ")), 1);

    // An ordinary unit of work keeps the connection's own setting.
    SqlTransaction ordinaryWork(ctx.attendance);
    EXPECT_EQ(syncSetting(), ordinary);
}

VELMORA_ON_BOTH_ENGINES(DurableTransactionTest);
