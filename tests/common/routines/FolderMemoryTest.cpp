#include "TestDatabases.h"
#include "common/FolderMemory.h"
#include <QDir>

class FolderMemory : public DbTest {
protected:
    int rows(int slot)
    {
        return count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM ホルダー WHERE fk_no = ?"), {slot});
    }
};

TEST_P(FolderMemory, StoredValueComesBackAsItsFolder)
{
    using namespace common;
    const QString home = QDir::homePath().endsWith(QLatin1Char('/')) ? QDir::homePath() : QDir::homePath() + "/";
    EXPECT_EQ(GetSavedFolder(ctx.master, IntakeFile), home);
    EXPECT_EQ(savedValue(ctx.master, IntakeFile), QString());

    struct Case { const char* stored; const char* folder; };
    const Case cases[] = {
        {"/home/staff/取込/出席データ.txt", "/home/staff/取込/"},
        {"/home/staff/exports/", "/home/staff/exports/"},        // ends in the separator: whole
        {"10", "10"},                                             // lateness minutes: unchanged
        {"C:\\data\\出席データ.txt", "C:\\data\\"},                // stored by an older installation
        {"C:\\data/sub\\list.csv", "C:\\data/sub\\"},
        {"/list.csv", "/"},
    };
    for (const Case& c : cases) {
        SaveFolder(ctx.master, LatenessLimit, QString::fromUtf8(c.stored));
        EXPECT_EQ(GetSavedFolder(ctx.master, LatenessLimit), QString::fromUtf8(c.folder)) << c.stored;
        EXPECT_EQ(savedValue(ctx.master, LatenessLimit), QString::fromUtf8(c.stored)) << c.stored;
    }
    // Storing under a slot again and again keeps one row holding the last value.
    EXPECT_EQ(rows(LatenessLimit), 1);

    // A row whose value is missing reads as the empty text, not as the default folder.
    sql(ctx.master, QStringLiteral("INSERT INTO ホルダー (fk_no, fk_folder) VALUES (?, NULL)"), {DayCsv});
    EXPECT_EQ(GetSavedFolder(ctx.master, DayCsv), QString());
}

TEST_P(FolderMemory, EmptyValueIsNeverStored)
{
    using namespace common;
    SaveFolder(ctx.master, AlertCsv, QString());
    SaveFolder(ctx.master, AlertCsv, QStringLiteral(""));
    EXPECT_EQ(rows(AlertCsv), 0);

    SaveFolder(ctx.master, AlertCsv, QStringLiteral("/srv/a.csv"));
    SaveFolder(ctx.master, AlertCsv, QString());
    EXPECT_EQ(rows(AlertCsv), 1);
    EXPECT_EQ(savedValue(ctx.master, AlertCsv), QStringLiteral("/srv/a.csv"));
    // Other slots are untouched by a store.
    EXPECT_EQ(rows(PatternCsv), 0);
}

VELMORA_ON_BOTH_ENGINES(FolderMemory);
