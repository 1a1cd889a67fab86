#include "SettingsFixture.h"
#include "routines/TermSettings.h"

using namespace settings;

class TermSettingsTest : public SettingsTest {};

TEST_P(TermSettingsTest, SavedTextsComeBackAsTypedAndTheOtherColumnsStay)
{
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
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期 WHERE risyu = 1 AND yobin = 'クラブ' "
                                               "AND absentwatchhi = '5' AND h1 = '学籍番号'")),
              1);
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期")), 1);
}

TEST_P(TermSettingsTest, WithoutTheSettingsRowNothingIsLoadedOrStored)
{
    sql(ctx.master, QStringLiteral("DELETE FROM 期"));
    EXPECT_FALSE(loadTermSettings(ctx.master));
    EXPECT_FALSE(saveTermSettings(ctx.master, {QStringLiteral("2026/04/01"), {}, {}, {}, {}, {}}));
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

VELMORA_ON_BOTH_ENGINES(TermSettingsTest);

TEST(ChosenFolder, IsThePathWithoutItsLastPart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/office/同期/同期ホルダー（My Documents）指定", "/home/office/同期"},
        {"/同期ホルダー（My Documents）指定", "/"},
        {"c:\\sync\\terminals\\x", "c:\\sync\\terminals"},
        {"name-only", "name-only"},
    };
    for (const auto& [chosen, folder] : cases)
        EXPECT_EQ(folderOfChosenPath(QString::fromUtf8(chosen)), QString::fromUtf8(folder)) << chosen;
}
