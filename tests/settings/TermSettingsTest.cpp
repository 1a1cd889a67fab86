/*
 * Checks how term settings travel to and from the single row of 期 in the master database, and how
 * two plain helpers judge term dates and chosen folders. saveTermSettings updates that row in
 * place and keeps the columns the settings do not own. loadTermSettings reads the row back as the
 * text that was typed, with Null read as an empty box. Without the row, neither of them does
 * anything, and impossible dates throw before anything is written.
 */
#include "SettingsFixture.h"
#include "routines/TermSettings.h"

using namespace settings;

class TermSettingsTest : public SettingsTest {};

TEST_P(TermSettingsTest, SavedTextsComeBackAsTypedAndTheOtherColumnsStay)
{
    // These columns are not settings, so their values here let the test see that the save leaves
    // them alone.
    sql(ctx.master, QStringLiteral("UPDATE 期 SET risyu = 1, yobin = 'クラブ', absentwatchhi = '5', Dir = '/mnt'"));
    const TermSettings typed{QStringLiteral("2026/04/01"), QStringLiteral("2027/3/31"), QStringLiteral("192.168.10"),
                             QStringLiteral("reader:s3cret"), QString(), QStringLiteral("/srv/端末")};
    ASSERT_TRUE(saveTermSettings(ctx.master, typed));

    const auto stored = loadTermSettings(ctx.master);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->termStart, "2026/04/01");
    EXPECT_EQ(stored->termEnd, "2027/3/31");
    EXPECT_EQ(stored->segment, "192.168.10");
    EXPECT_EQ(stored->login, "reader:s3cret");
    EXPECT_EQ(stored->terminalsRoot, QStringLiteral("/srv/端末"));
    // An empty box stores empty text, not Null.
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期 WHERE Dir = ''")), 1);
    // This test never sets h1, so its value must still be there after the save as well.
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期 WHERE risyu = 1 AND yobin = 'クラブ' "
                                               "AND absentwatchhi = '5' AND h1 = '学籍番号'")),
              1);
    // Saving updates the existing row and never adds a second one.
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期")), 1);
}

TEST_P(TermSettingsTest, WithoutTheSettingsRowNothingIsLoadedOrStored)
{
    sql(ctx.master, QStringLiteral("DELETE FROM 期"));
    EXPECT_FALSE(loadTermSettings(ctx.master));
    // Without the row, the save reports false instead of inserting one.
    EXPECT_FALSE(
        saveTermSettings(ctx.master, {QStringLiteral("2026/04/01"), QStringLiteral("2027/03/31"), {}, {}, {}, {}}));
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期")), 0);
}

TEST_P(TermSettingsTest, NullColumnsLoadAsEmptyBoxes)
{
    sql(ctx.master, QStringLiteral("UPDATE 期 SET ip = NULL, idpass = NULL, File = NULL"));
    const auto stored = loadTermSettings(ctx.master);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->segment.isEmpty());
    EXPECT_TRUE(stored->login.isEmpty());
    EXPECT_TRUE(stored->terminalsRoot.isEmpty());
}

TEST_P(TermSettingsTest, ImpossibleTermDatesStoreNothing)
{
    const TermSettings impossible{QStringLiteral("2026/13/45"), QStringLiteral("2027/03/31"), QStringLiteral("10.9.9"),
                                  {}, {}, {}};
    // "2026/13/45" fails the date check, which throws platform::Failure; the ip count shows the
    // row was not written before the throw.
    EXPECT_THROW(saveTermSettings(ctx.master, impossible), platform::Failure);
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期 WHERE ip = '10.9.9'")), 0);
}

// Instantiates the TEST_P cases above; without this line none of them would run.
VELMORA_ON_BOTH_ENGINES(TermSettingsTest);

TEST(TermDates, EachIsADateAndTheEndIsNotBeforeTheStart)
{
    // Two-digit years count as 20xx, so "26/03/31" ends before "2026/04/01". Surrounding spaces
    // are trimmed, "-" works as a separator, and an end equal to the start is allowed.
    const std::tuple<const char*, const char*, std::optional<TermProblem>> cases[] = {
        {"2026/04/01", "2027/3/31", std::nullopt},
        {"26/04/01", "26/04/01", std::nullopt}, // a term of one day
        {" 2026/04/01 ", "2027-03-31", std::nullopt},
        {"2026/13/45", "2027/03/31", TermProblem::StartNotADate},
        {"abc", "2027/03/31", TermProblem::StartNotADate},
        {"", "2027/03/31", TermProblem::StartNotADate},
        {"2026/04/01", "2027/02/30", TermProblem::EndNotADate},
        {"2026/04/01", "", TermProblem::EndNotADate},
        {"2026/04/01", "2026/03/31", TermProblem::EndBeforeStart},
        {"2026/04/01", "26/03/31", TermProblem::EndBeforeStart},
    };
    for (const auto& [start, end, problem] : cases)
        EXPECT_EQ(checkTermDates(QString::fromUtf8(start), QString::fromUtf8(end)), problem) << start << " / " << end;
}

TEST(ChosenFolder, IsThePathWithoutItsLastPart)
{
    // The last part is cut after either "/" or "\"; a single part under the root leaves "/", and a
    // name with no separator comes back whole.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/office/同期/同期ホルダー（My Documents）指定", "/home/office/同期"},
        {"/同期ホルダー（My Documents）指定", "/"},
        {"c:\\sync\\terminals\\x", "c:\\sync\\terminals"},
        {"name-only", "name-only"},
    };
    for (const auto& [chosen, folder] : cases)
        EXPECT_EQ(folderOfChosenPath(QString::fromUtf8(chosen)), QString::fromUtf8(folder)) << chosen;
}
