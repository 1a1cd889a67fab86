#include "common/DatabaseLocations.h"
#include "platform/TextFile.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace common;

TEST(DatabaseLocations, InstallationRootAndStarReplacement)
{
    struct Case { const char* folder; const char* root; const char* stars; };
    const Case cases[] = {
        {"/A/B/C", "/A", "/A"},
        {"/A", "/A", "/A"},
        {"/", "/", "/"},
        {"/A/exe", "/A", "/A"},
        {"/srv/velmora/build/exe", "/srv", "/srv/velmora/build"},
        {"/srv/velmora/EXE", "/srv", "/srv"},          // only lower-case "exe" counts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(installationRoot(c.folder), c.root) << c.folder;
        EXPECT_EQ(starReplacement(c.folder), c.stars) << c.folder;
    }
}

TEST(DatabaseLocations, FirstListItemOfAConnectionFile)
{
    struct Case { const char* content; const char* value; };
    const Case cases[] = {
        {"Provider=SQLite;Data Source=***/ZORODODDB.mdb\r\n", "Provider=SQLite;Data Source=***/ZORODODDB.mdb"},
        {"  first value  , second\r\nnext line", "first value"},
        {"\"Provider=PostgreSQL;Host=a,b;Database=x\",ignored", "Provider=PostgreSQL;Host=a,b;Database=x"},
        {"\"unterminated, still read", "unterminated, still read"},
        {"only\nsecond line ignored", "only"},
        {"", ""},
        {"   \r\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstListItem(QString::fromUtf8(c.content)), QString::fromUtf8(c.value)) << c.content;
}

TEST(DatabaseLocations, ReadsBothFilesWithEveryStarReplaced)
{
    QTemporaryDir dir;
    const QString programDir = dir.path() + "/inst/exe";
    ASSERT_TRUE(QDir().mkpath(programDir));
    platform::writeTextFile(programDir + "/netdir.txt", {"Provider=SQLite;Data Source=***/ZORODODDB.mdb"},
                            platform::TextEncoding::Cp932);
    platform::writeTextFile(programDir + "/netdirD.txt", {"Provider=SQLite;Data Source=***/***.mdb,second"},
                            platform::TextEncoding::Cp932);
    const auto locations = ReadDatabaseLocations(programDir);
    const QString inst = QDir(dir.path() + "/inst").canonicalPath();
    EXPECT_EQ(QDir::currentPath(), QDir(programDir).canonicalPath());
    EXPECT_EQ(locations.master, "Provider=SQLite;Data Source=" + inst + "/ZORODODDB.mdb");
    EXPECT_EQ(locations.attendance, "Provider=SQLite;Data Source=" + inst + "/" + inst + ".mdb");
}

TEST(DatabaseLocations, MissingEmptyOrUndecodableFileFails)
{
    QTemporaryDir dir;
    platform::writeTextFile(dir.path() + "/netdir.txt", {"Provider=SQLite;Data Source=x"}, platform::TextEncoding::Cp932);
    EXPECT_THROW(ReadDatabaseLocations(dir.path()), platform::Failure); // netdirD.txt missing

    QFile empty(dir.path() + "/netdirD.txt");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_THROW(ReadDatabaseLocations(dir.path()), platform::Failure);

    QFile broken(dir.path() + "/netdirD.txt");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x81\x20\xFF");
    broken.close();
    EXPECT_THROW(ReadDatabaseLocations(dir.path()), platform::Failure);
}

TEST(DatabaseLocations, TheDataFolderIsWhereTheMasterDatabaseIs)
{
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    const QString inst = root + "/inst";
    const QString programDir = inst + "/exe";
    ASSERT_TRUE(QDir().mkpath(programDir));
    const QString before = QDir::currentPath();
    struct Case { QString master; QString folder; };
    const Case cases[] = {
        {"Provider=SQLite;Data Source=/srv/school/data/ZORODODDB.mdb", "/srv/school/data"},
        {"Provider=SQLite;Data Source=***/ZORODODDB.mdb", inst},
        {"Provider=SQLite;Data Source=***/../data/ZORODODDB.mdb", root + "/data"},
        {"Provider=SQLite;Data Source=ZORODODDB.mdb", programDir}, // opened from the program folder
        {"Provider=PostgreSQL;Host=db.school.lan;Database=velmora_master", inst},
        {"Provider=Access;Data Source=/x/ZORODODDB.mdb", inst}, // unreadable: where "***" is
        {QString(), inst},                                      // no connection file
    };
    for (const Case& c : cases) {
        QFile::remove(programDir + "/netdir.txt");
        if (!c.master.isEmpty())
            platform::writeTextFile(programDir + "/netdir.txt", {c.master}, platform::TextEncoding::Cp932);
        EXPECT_EQ(dataFolderOf(programDir), QDir::cleanPath(c.folder)) << c.master.toStdString();
    }
    EXPECT_EQ(QDir::currentPath(), before);
}
