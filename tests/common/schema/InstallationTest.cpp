#include "TestDatabases.h"
#include "common/schema/Installation.h"
#include "common/schema/Schema.h"
#include "platform/Database.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using common::schema::DatabaseKind;
using common::schema::setupInstallation;

namespace {

// Rows per table of one database, to see that a repeated set-up adds nothing.
std::map<QString, int> rowCounts(const QSqlDatabase& db, DatabaseKind kind)
{
    std::map<QString, int> counts;
    for (const auto& table : common::schema::tables())
        if (table.database == kind)
            counts[table.name] =
                platform::scalarSql(db, QStringLiteral("SELECT COUNT(*) FROM ") + common::schema::sqlName(table.name))
                    .toInt();
    return counts;
}

// Opens a database by its connection string for one check and closes it again.
template <typename Check>
void withDatabase(const QString& connectionString, Check check)
{
    const QString name = QStringLiteral("installation-check");
    {
        const QSqlDatabase db = platform::openDatabase(connectionString, name);
        check(db);
    }
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
}

TEST(SetupInstallation, CreatesSqliteInstallationAboveTheExeFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path() + QStringLiteral("/inst");
    const QString programFolder = root + QStringLiteral("/exe");
    ASSERT_TRUE(QDir().mkpath(programFolder));
    const QString currentBefore = QDir::currentPath();

    ASSERT_NO_THROW(setupInstallation(programFolder));

    EXPECT_EQ(QDir::currentPath(), currentBefore);
    EXPECT_EQ(fileBytes(programFolder + "/netdir.txt"), "Provider=SQLite;Data Source=***/ZORODODDB.mdb\r\n");
    EXPECT_EQ(fileBytes(programFolder + "/netdirD.txt"), "Provider=SQLite;Data Source=***/ZORODOD_D_DB.mdb\r\n");
    ASSERT_TRUE(QFile::exists(root + "/ZORODODDB.mdb"));
    ASSERT_TRUE(QFile::exists(root + "/ZORODOD_D_DB.mdb"));
    EXPECT_FALSE(QFile::exists(programFolder + "/ZORODODDB.mdb"));

    const QString master = "Provider=SQLite;Data Source=" + root + "/ZORODODDB.mdb";
    const QString attendance = "Provider=SQLite;Data Source=" + root + "/ZORODOD_D_DB.mdb";
    std::map<QString, int> masterCounts, attendanceCounts;
    withDatabase(master, [&](const QSqlDatabase& db) {
        masterCounts = rowCounts(db, DatabaseKind::Master);
        EXPECT_EQ(masterCounts.at("期"), 1);
        EXPECT_EQ(masterCounts.at("データフォーマット"), 1);
        EXPECT_EQ(masterCounts.at("Periodlist"), 1);
        EXPECT_FALSE(platform::tableExists(db, "出席データ")) << "attendance tables stay in their own database";
    });
    withDatabase(attendance, [&](const QSqlDatabase& db) {
        attendanceCounts = rowCounts(db, DatabaseKind::Attendance);
        EXPECT_FALSE(platform::tableExists(db, "期"));
    });

    ASSERT_NO_THROW(setupInstallation(programFolder));
    withDatabase(master, [&](const QSqlDatabase& db) { EXPECT_EQ(rowCounts(db, DatabaseKind::Master), masterCounts); });
    withDatabase(attendance,
                 [&](const QSqlDatabase& db) { EXPECT_EQ(rowCounts(db, DatabaseKind::Attendance), attendanceCounts); });
    EXPECT_EQ(fileBytes(programFolder + "/netdir.txt"), "Provider=SQLite;Data Source=***/ZORODODDB.mdb\r\n");
}

TEST(SetupInstallation, ReportsWhatItCannotUse)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString currentBefore = QDir::currentPath();

    EXPECT_THROW(setupInstallation(temp.path() + "/nowhere/exe"), platform::Failure);

    const QString programFolder = temp.path() + "/inst/exe";
    ASSERT_TRUE(QDir().mkpath(programFolder));
    platform::writeTextFile(programFolder + "/netdir.txt", {"Provider=Access;Data Source=***/x.mdb"},
                            platform::TextEncoding::Cp932);
    try {
        setupInstallation(programFolder);
        ADD_FAILURE() << "an unknown provider must be reported";
    } catch (const platform::Failure& failure) {
        EXPECT_FALSE(failure.message().isEmpty());
        EXPECT_FALSE(failure.message().contains("x.mdb")) << "connection strings are never shown";
    }
    EXPECT_EQ(QDir::currentPath(), currentBefore);
    EXPECT_FALSE(QFile::exists(temp.path() + "/inst/ZORODOD_D_DB.mdb"));
}

// A repository checked out in a temporary folder: its build's program folder and its data folder.
struct Checkout {
    QTemporaryDir temp;
    QString build = temp.path() + "/repo/build";
    QString programFolder = build + "/exe";
    QString data = temp.path() + "/repo/data";

    Checkout() { QDir().mkpath(programFolder); }
    QString connection(const QString& databaseFile) const
    {
        return "Provider=SQLite;Data Source=" + data + "/" + databaseFile;
    }
};

// The run command's set-up: the databases in a data folder outside the build tree, named by the connection
// files it writes into the build's program folder. A second start keeps them, and so does a build
// folder removed and made again.
TEST(SetupInstallation, WithADataFolderTheSchoolsDataLivesThereAndOutlivesTheBuildFolder)
{
    const Checkout checkout;
    const QString& programFolder = checkout.programFolder;
    const QString& data = checkout.data;
    EXPECT_TRUE(setupInstallation(programFolder, data).copiedDatabases.isEmpty());
    const QString master = checkout.connection("ZORODODDB.mdb");
    const QString attendance = checkout.connection("ZORODOD_D_DB.mdb");
    EXPECT_EQ(fileBytes(programFolder + "/netdir.txt"), (master + "\r\n").toUtf8());
    EXPECT_EQ(fileBytes(programFolder + "/netdirD.txt"), (attendance + "\r\n").toUtf8());
    EXPECT_FALSE(QFile::exists(checkout.build + "/ZORODODDB.mdb"));
    withDatabase(master, [](const QSqlDatabase& db) {
        platform::runSql(db, "INSERT INTO 学生マスター (Gno, gname) VALUES ('2026001', '青木')");
        platform::runSql(db, "UPDATE 期 SET ip = '10.1.2'");
    });
    withDatabase(attendance, [](const QSqlDatabase& db) {
        platform::runSql(db, "INSERT INTO 履修データ (Gno, Kamoku) VALUES ('2026001', 'KA')");
    });
    const auto kept = [&] {
        withDatabase(master, [](const QSqlDatabase& db) {
            EXPECT_EQ(platform::scalarSql(db, "SELECT gname FROM 学生マスター WHERE Gno = '2026001'").toString(), "青木");
            EXPECT_EQ(platform::scalarSql(db, "SELECT ip FROM 期").toString(), "10.1.2");
            EXPECT_EQ(platform::scalarSql(db, "SELECT COUNT(*) FROM 期").toInt(), 1);
        });
        withDatabase(attendance, [](const QSqlDatabase& db) {
            EXPECT_EQ(platform::scalarSql(db, "SELECT COUNT(*) FROM 履修データ").toInt(), 1);
        });
    };

    // The school's other files are kept beside the databases, with a picture for a student without a photo.
    const QImage noImage(data + "/写真/NOIMG.jpg");
    EXPECT_EQ(noImage.size(), QSize(120, 150));
    const std::map<QString, QByteArray> schoolFiles{
        {"rfid.txt", "192.168.1.50\r\n"}, {"menu.log", "a line of the log\n"}, {"写真/2026001.jpg", "photo"},
        {"写真/NOIMG.jpg", "the school's own picture"}, {"出席データ_取込不可.txt", "bad line\r\n"}};
    for (const auto& [name, bytes] : schoolFiles)
        writeFile(data + "/" + name, bytes);

    setupInstallation(programFolder, data); // a second start
    kept();
    ASSERT_TRUE(QDir(checkout.build).removeRecursively()); // the build folder removed and made again
    ASSERT_TRUE(QDir().mkpath(programFolder));
    setupInstallation(programFolder, data);
    kept();
    for (const auto& [name, bytes] : schoolFiles)
        EXPECT_EQ(fileBytes(data + "/" + name), bytes) << name.toStdString();
}

// A build's program folder from before the data folder kept the school's other files: they move there
// once, each unless the data folder has one of its name. The reader intake's work copy stays: the stored
// record of its lines names its place, so a moved copy would be taken for one with unstored lines.
TEST(SetupInstallation, TheSchoolsFilesMoveOutOfAnOlderProgramFolderOnce)
{
    const Checkout checkout;
    const QString& programFolder = checkout.programFolder;
    const QString& data = checkout.data;
    const std::map<QString, QByteArray> moving{
        {"menu.log", "menu's log\n"}, {"rfid.txt", "192.168.1.50\r\n"}, {"出席データ_取込不可.txt", "bad line\r\n"},
        {"出席データ_未保存_20260615090000.txt", "unsaved\r\n"}, {"写真/2026001.jpg", "photo"},
        {"写真/NOIMG.jpg", "the school's own picture"}};
    for (const auto& [name, bytes] : moving)
        writeFile(programFolder + "/" + name, bytes);
    writeFile(programFolder + "/rollgate.log", "rollgate's old log\n");
    writeFile(data + "/rollgate.log", "rollgate's log in the data folder\n");
    writeFile(programFolder + "/出席データ.txt", "work copy\r\n");

    EXPECT_EQ(setupInstallation(programFolder, data).movedFiles.size(), moving.size());
    for (const auto& [name, bytes] : moving) {
        EXPECT_EQ(fileBytes(data + "/" + name), bytes) << name.toStdString();
        EXPECT_FALSE(QFile::exists(programFolder + "/" + name)) << name.toStdString();
    }
    EXPECT_EQ(fileBytes(data + "/rollgate.log"), "rollgate's log in the data folder\n");
    EXPECT_EQ(fileBytes(programFolder + "/rollgate.log"), "rollgate's old log\n");
    EXPECT_EQ(fileBytes(programFolder + "/出席データ.txt"), "work copy\r\n");
    EXPECT_FALSE(QFile::exists(data + "/出席データ.txt"));
    EXPECT_TRUE(setupInstallation(programFolder, data).movedFiles.isEmpty()); // once
}

// A build's program folder set up before the data had a folder of its own: its databases are copied out
// of the build tree once, with what is still in the -wal file, and the connection files name the copies.
TEST(SetupInstallation, DatabasesOfTheBuildTreeMoveToTheDataFolderOnce)
{
    const Checkout checkout;
    const QString& build = checkout.build;
    const QString& programFolder = checkout.programFolder;
    const QString& data = checkout.data;
    setupInstallation(programFolder);
    // A program still has the database open: its last row is in the -wal file only.
    const QString name = QStringLiteral("program-holding-the-old-file");
    const QSqlDatabase open = platform::openDatabase("Provider=SQLite;Data Source=" + build + "/ZORODODDB.mdb", name);
    platform::runSql(open, "INSERT INTO 学生マスター (Gno, gname) VALUES ('2026001', '青木')");
    ASSERT_TRUE(QFile::exists(build + "/ZORODODDB.mdb-wal"));

    EXPECT_EQ(setupInstallation(programFolder, data).copiedDatabases,
              (QStringList{data + "/ZORODODDB.mdb", data + "/ZORODOD_D_DB.mdb"}));
    EXPECT_EQ(fileBytes(programFolder + "/netdir.txt"), (checkout.connection("ZORODODDB.mdb") + "\r\n").toUtf8());
    withDatabase(checkout.connection("ZORODODDB.mdb"), [](const QSqlDatabase& db) {
        EXPECT_EQ(platform::scalarSql(db, "SELECT gname FROM 学生マスター WHERE Gno = '2026001'").toString(), "青木");
    });
    EXPECT_TRUE(QFile::exists(build + "/ZORODODDB.mdb")); // the old file stays where it was
    EXPECT_TRUE(setupInstallation(programFolder, data).copiedDatabases.isEmpty()); // once
    platform::closeDatabase(name);
}

class SetupInstallationTest : public DbTest {};

// An installation that already has its connection files (another place, or PostgreSQL) keeps them,
// and gets its tables and installation rows in the databases they name.
TEST_P(SetupInstallationTest, FillsTheDatabasesTheConnectionFilesName)
{
    const QString own = folder.path() + "/own";
    const FreshDatabases fresh = createEmptyDatabases(engine(), own);
    const QString programFolder = folder.path() + "/inst/exe";
    ASSERT_TRUE(QDir().mkpath(programFolder));
    platform::writeTextFile(programFolder + "/netdir.txt", {fresh.master}, platform::TextEncoding::Cp932);
    platform::writeTextFile(programFolder + "/netdirD.txt", {fresh.attendance}, platform::TextEncoding::Cp932);
    const QByteArray masterFile = fileBytes(programFolder + "/netdir.txt");

    ASSERT_NO_THROW(setupInstallation(programFolder));
    EXPECT_EQ(fileBytes(programFolder + "/netdir.txt"), masterFile);
    EXPECT_FALSE(QFile::exists(folder.path() + "/inst/ZORODODDB.mdb"));

    std::map<QString, int> masterCounts, attendanceCounts;
    withDatabase(fresh.master, [&](const QSqlDatabase& db) {
        masterCounts = rowCounts(db, DatabaseKind::Master);
        EXPECT_EQ(masterCounts.at("期"), 1);
        EXPECT_EQ(masterCounts.at("外部出力パターン"), 1);
    });
    withDatabase(fresh.attendance, [&](const QSqlDatabase& db) {
        attendanceCounts = rowCounts(db, DatabaseKind::Attendance);
        EXPECT_EQ(attendanceCounts.size(), 9u);
    });

    // What the school stored meanwhile is never replaced.
    withDatabase(fresh.master, [&](const QSqlDatabase& db) {
        platform::runSql(db, "INSERT INTO 学生マスター (Gno, gname) VALUES ('2026001', '青木')");
        platform::runSql(db, "UPDATE 期 SET ip = '10.1.2'");
    });
    ++masterCounts["学生マスター"];
    ASSERT_NO_THROW(setupInstallation(programFolder));
    withDatabase(fresh.master, [&](const QSqlDatabase& db) {
        EXPECT_EQ(platform::scalarSql(db, "SELECT ip FROM 期").toString(), "10.1.2");
    });
    withDatabase(fresh.master, [&](const QSqlDatabase& db) { EXPECT_EQ(rowCounts(db, DatabaseKind::Master), masterCounts); });
    withDatabase(fresh.attendance,
                 [&](const QSqlDatabase& db) { EXPECT_EQ(rowCounts(db, DatabaseKind::Attendance), attendanceCounts); });
}

VELMORA_ON_BOTH_ENGINES(SetupInstallationTest);

TEST(DbSetupProgram, PreparesTheInstallationOfItsOwnFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString programFolder = temp.path() + "/inst/exe";
    ASSERT_TRUE(QDir().mkpath(programFolder));
    const QString program = programFolder + "/dbsetup";
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_DBSETUP_PATH), program));

    QProcess run;
    run.start(program, {});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QByteArray out = run.readAllStandardOutput();
    EXPECT_EQ(out.count('\n'), 1) << out.toStdString();
    // The databases are in the installation root above the program folder, and the message says so.
    EXPECT_TRUE(QString::fromUtf8(out).trimmed().endsWith("(" + QDir::toNativeSeparators(temp.path() + "/inst") + ")"))
        << out.toStdString();
    EXPECT_TRUE(QFile::exists(temp.path() + "/inst/ZORODODDB.mdb"));
    EXPECT_TRUE(QFile::exists(temp.path() + "/inst/ZORODOD_D_DB.mdb"));

    // The run command names a data folder of its own.
    QProcess withData;
    withData.start(program, {"--data", temp.path() + "/data"});
    ASSERT_TRUE(withData.waitForFinished(60000));
    EXPECT_EQ(withData.exitCode(), 0) << withData.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(temp.path() + "/data/ZORODODDB.mdb"));

    // A connection file it cannot use: the message and a non-zero exit, nothing said about success.
    platform::writeTextFile(programFolder + "/netdirD.txt", {"Provider=Nothing"}, platform::TextEncoding::Cp932);
    QProcess failing;
    failing.start(program, {});
    ASSERT_TRUE(failing.waitForFinished(60000));
    EXPECT_NE(failing.exitCode(), 0);
    EXPECT_FALSE(failing.readAllStandardError().trimmed().isEmpty());
    EXPECT_TRUE(failing.readAllStandardOutput().isEmpty());
}

} // namespace
