/*
 * Tests the routines behind the period times editor without a window. boxTime turns typed text
 * into the HH:MM a box shows, or refuses it. LoadPeriodBoxes reads the single Periodlist row into
 * start and end boxes. findBadBox names the first box that is no time or breaks the order.
 * SavePeriodTimes writes the FHMn and THMn columns of periods one to six. The database tests read
 * the stored columns back through row. The order rules need no database.
 */
#include "TestDatabases.h"
#include "routines/PeriodTimesEdit.h"
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace periodlist;

TEST(PeriodBoxRules, TypedTextsAsTheBoxShowsThem)
{
    // Seconds are dropped ("08:50:59" gives "08:50"), a one-digit hour gains a zero and spaces are
    // trimmed. A date in front of a time is ignored. An hour of 24, a minute of 60, no colon, a
    // dot, letters or a date alone give no time.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"8:50", "08:50"},           {"08:50:59", "08:50"}, {" 9:05 ", "09:05"},
        {"2026/06/15 13:10", "13:10"}, {"23:59", "23:59"},  {"0:00", "00:00"},
        {"24:00", std::nullopt},     {"8:60", std::nullopt}, {"850", std::nullopt},
        {"8.50", std::nullopt},      {"abc", std::nullopt},  {"2026/06/15", std::nullopt}};
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(boxTime(QString::fromUtf8(typed)), expected) << typed;
}

class PeriodTimesEditTest : public DbTest {
protected:
    // Reads the listed columns of the first row only, writing NULL for a database null so it
    // differs from an empty string. With no row the list is empty.
    QStringList row(const QString& columns)
    {
        QStringList values;
        QSqlQuery query = sql(ctx.master, QStringLiteral("SELECT %1 FROM Periodlist").arg(columns));
        if (query.next())
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        return values;
    }
};

TEST_P(PeriodTimesEditTest, LoadShowsHoursAndMinutesOnlyAndMissingTimesEmpty)
{
    // Period 2 has a null start and an empty-string end; both must load as empty boxes. Period 3
    // starts after it ends.
    sql(ctx.master, "UPDATE Periodlist SET FHM1 = '08:50:30', THM1 = '09:40:00', FHM2 = NULL, THM2 = '',"
                    " FHM3 = '15:00:00', THM3 = '14:00:00'");
    const PeriodBoxes boxes = LoadPeriodBoxes(ctx.master);
    EXPECT_EQ(boxes.start[0], "08:50");
    EXPECT_EQ(boxes.end[0], "09:40");
    EXPECT_EQ(boxes.start[1], "");
    EXPECT_EQ(boxes.end[1], "");
    EXPECT_EQ(boxes.start[2], "15:00"); // later than its end: shown as it is
    EXPECT_EQ(boxes.end[2], "14:00");

    // Without a row every box of all kPeriods periods loads empty.
    sql(ctx.master, "DELETE FROM Periodlist");
    const PeriodBoxes none = LoadPeriodBoxes(ctx.master);
    for (int i = 0; i < kPeriods; ++i)
        EXPECT_TRUE(none.start[i].isEmpty() && none.end[i].isEmpty()) << i;
}

TEST_P(PeriodTimesEditTest, SaveWritesPeriodsOneToSixOnly)
{
    // FHM7 and THM14 lie outside the six edited periods and must come through the save untouched.
    sql(ctx.master, "UPDATE Periodlist SET FHM1 = '08:50:30', FHM7 = '16:00:00', THM14 = '21:00:00'");
    PeriodBoxes boxes = LoadPeriodBoxes(ctx.master);
    // Emptying period 6's boxes must store NULL in both of its columns.
    boxes.start[5] = "";
    boxes.end[5] = "";
    boxes.end[0] = "9:41:59"; // typed without Enter: stored as the box would show it
    const PeriodBoxes stored = SavePeriodTimes(ctx.master, boxes);
    // The returned boxes show what was stored: "9:41:59" becomes "09:41", stored as "09:41:00".
    EXPECT_EQ(stored.end[0], "09:41");
    // FHM1 was loaded as "08:50" from "08:50:30", so saving writes back "08:50:00": seconds do not
    // survive a save.
    EXPECT_EQ(row("FHM1, THM1, FHM6, THM6, FHM7, THM14"),
              (QStringList{"08:50:00", "09:41:00", "NULL", "NULL", "16:00:00", "21:00:00"}));

    // All boxes empty: Null in the twelve columns, the others kept.
    SavePeriodTimes(ctx.master, PeriodBoxes{});
    EXPECT_EQ(row("FHM1, THM3, FHM6, THM6, FHM7"), (QStringList{"NULL", "NULL", "NULL", "NULL", "16:00:00"}));
}

TEST_P(PeriodTimesEditTest, WithoutARowTheSaveCreatesIt)
{
    sql(ctx.master, "DELETE FROM Periodlist");
    PeriodBoxes boxes;
    boxes.start[0] = "8:50";
    boxes.end[0] = "09:40";
    SavePeriodTimes(ctx.master, boxes);
    // The save inserts exactly one row; every column it is not given stays NULL.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM Periodlist"), 1);
    EXPECT_EQ(row("FHM1, THM1, FHM2, FHM7"), (QStringList{"08:50:00", "09:40:00", "NULL", "NULL"}));
}

TEST_P(PeriodTimesEditTest, ABoxThatIsNoTimeStoresNothing)
{
    // Snapshot taken to prove the refused save writes nothing at all.
    const QStringList before = row("FHM1, THM1, FHM4, THM4");
    PeriodBoxes boxes = LoadPeriodBoxes(ctx.master);
    boxes.start[0] = "7:30";
    boxes.end[3] = "12時";
    // The new period 1 start is a good time, so the first bad box is period 4's end. period counts
    // from 1, and start false marks the end box.
    const std::optional<BadBox> bad = findBadBox(boxes);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->period, 4);
    EXPECT_FALSE(bad->start);
    EXPECT_EQ(bad->message, "４時限の終了時刻が時刻ではありません");
    EXPECT_THROW(SavePeriodTimes(ctx.master, boxes), platform::Failure);
    // Period 1's good new start is not stored either: a refused save writes no column.
    EXPECT_EQ(row("FHM1, THM1, FHM4, THM4"), before);
}

VELMORA_ON_BOTH_ENGINES(PeriodTimesEditTest);

TEST(PeriodOrder, EachPeriodEndsAfterItStartsAndBeforeTheNextStarts)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> periods; // start and end of periods 1, 2, ...
        std::optional<std::pair<int, QString>> bad;               // the period whose end box is refused
    };
    // An end equal to the next start passes, an empty period is skipped, and a missing end is not
    // checked. An end equal to or before its start is refused. An end after the next start is
    // refused at the earlier period.
    const Case cases[] = {
        {{{"08:50", "09:40"}, {"09:50", "10:40"}, {"10:50", "11:40"}}, std::nullopt},
        {{{"08:50", "09:50"}, {"09:50", "10:40"}}, std::nullopt}, // one ends as the next starts
        {{{"08:50", "09:40"}, {"", ""}, {"10:50", "11:40"}}, std::nullopt},
        {{{"08:50", ""}, {"09:50", "10:40"}}, std::nullopt},
        {{{"08:50", "09:40"}, {"11:00", "10:40"}}, std::pair{2, QStringLiteral("２時限の終了時刻を開始時刻より後にしてください")}},
        {{{"08:50", "08:50"}}, std::pair{1, QStringLiteral("１時限の終了時刻を開始時刻より後にしてください")}},
        {{{"08:50", "09:55"}, {"09:50", "10:40"}}, std::pair{1, QStringLiteral("１時限の終了時刻が２時限の開始時刻より後です")}},
        // An empty period in between: the next period with a start counts.
        {{{"08:50", "11:00"}, {"", ""}, {"10:50", "11:40"}}, std::pair{1, QStringLiteral("１時限の終了時刻が３時限の開始時刻より後です")}},
    };
    for (const Case& c : cases) {
        PeriodBoxes boxes;
        // Boxes past the listed periods stay empty.
        for (std::size_t i = 0; i < c.periods.size(); ++i) {
            boxes.start[i] = QString::fromUtf8(c.periods[i].first);
            boxes.end[i] = QString::fromUtf8(c.periods[i].second);
        }
        const std::optional<BadBox> bad = findBadBox(boxes);
        // Prints the unexpected refusal's message when one is found.
        ASSERT_EQ(bad.has_value(), c.bad.has_value()) << (bad ? bad->message.toStdString() : "");
        if (bad) {
            EXPECT_EQ(bad->period, c.bad->first);
            // Every refusal in these cases falls on an end box.
            EXPECT_FALSE(bad->start);
            EXPECT_EQ(bad->message, c.bad->second);
        }
    }
}
