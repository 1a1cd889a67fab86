/*
 * Tests common::LoadPeriodTimes, which fills ctx.periods from the one Periodlist row. It checks
 * that a short time like "9:55" is read in full, and that NULL, empty or unset columns become
 * midnight up to period 14. It also checks that an empty table gives false and one message, and
 * leaves the held times as they were.
 */
#include "TestDatabases.h"
#include "common/PeriodTimesLoader.h"

class PeriodTimes : public DbTest {};

TEST_P(PeriodTimes, LoadsAllFourteenPairsWithMissingTimesAsMidnight)
{
    sql(ctx.master, QStringLiteral("DELETE FROM Periodlist"));
    sql(ctx.master,
        QStringLiteral("INSERT INTO Periodlist (FHM1, THM1, FHM5, THM5, FHM6, THM6, FHM7, THM7, FHM2)"
                       " VALUES ('09:00:00', '09:50:00', '13:30:00', NULL, '14:30:00', '', '16:00:00',"
                       " '16:50:00', '9:55')"));
    // Set to a non-midnight value first, so the midnight expected below shows the load overwrites
    // every slot.
    ctx.periods.start[3] = QTime(7, 7, 7); // left over from an earlier load
    ASSERT_TRUE(common::LoadPeriodTimes(ctx));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(ctx.periods.start[1], QTime(9, 0, 0));
    EXPECT_EQ(ctx.periods.end[1], QTime(9, 50, 0));
    EXPECT_EQ(ctx.periods.start[2], QTime(9, 55, 0));
    EXPECT_EQ(ctx.periods.start[3], QTime(0, 0, 0));
    EXPECT_EQ(ctx.periods.start[5], QTime(13, 30, 0));
    EXPECT_EQ(ctx.periods.end[5], QTime(0, 0, 0));
    EXPECT_EQ(ctx.periods.end[6], QTime(0, 0, 0));
    EXPECT_EQ(ctx.periods.start[7], QTime(16, 0, 0));
    EXPECT_EQ(ctx.periods.end[14], QTime(0, 0, 0));
}

TEST_P(PeriodTimes, EmptyTableIsReportedAndTheTimesStay)
{
    sql(ctx.master, QStringLiteral("DELETE FROM Periodlist"));
    ctx.periods.start[1] = QTime(8, 45, 0);
    ctx.periods.end[6] = QTime(15, 20, 0);
    EXPECT_FALSE(common::LoadPeriodTimes(ctx));
    // The message list holds exactly this one text, so no other dialog was raised.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Periodlistがありません")});
    EXPECT_EQ(ctx.periods.start[1], QTime(8, 45, 0));
    EXPECT_EQ(ctx.periods.end[6], QTime(15, 20, 0));
}

VELMORA_ON_BOTH_ENGINES(PeriodTimes);
