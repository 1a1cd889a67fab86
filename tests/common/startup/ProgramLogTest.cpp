#include "RecordingStarter.h"
#include "ScriptedDialogs.h"
#include "common/ProgramLog.h"
#include "common/ui/FailureReport.h"
#include "common/ui/StartupFrame.h"
#include "platform/Failure.h"
#include "platform/ProgramStarter.h"
#include "platform/TextFile.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString logText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A program folder (with connection files naming SQLite databases that do not exist, when a test writes
// them) and a data folder.
class ProgramLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        programFolder = dir.path() + QStringLiteral("/exe");
        dataFolder = QDir(dir.path()).canonicalPath() + QStringLiteral("/data");
        QDir().mkpath(programFolder);
        QDir().mkpath(dataFolder);
        platform::setProgramFolder(programFolder);
    }
    void TearDown() override { platform::setProgramFolder(QString()); }
    void writeConnectionFiles(const QString& master)
    {
        platform::writeTextFile(programFolder + "/netdir.txt", {master}, platform::TextEncoding::Cp932);
        platform::writeTextFile(programFolder + "/netdirD.txt", {"Provider=SQLite;Data Source=***/D.mdb"},
                                platform::TextEncoding::Cp932);
    }

    QTemporaryDir dir;
    QString programFolder;
    QString dataFolder;
    ScriptedDialogs dialogs;
    RecordingStarter starter;
};

} // namespace

TEST(MaskSecrets, MasksPasswordsAndLoginsAndNothingElse)
{
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {"Provider=PostgreSQL;Host=db;Port=5432;Database=m;User ID=staff;Password=s3cret",
         "Provider=PostgreSQL;Host=db;Port=5432;Database=m;User ID=staff;Password=***"},
        {"Provider=PostgreSQL;password = two words;Host=db", "Provider=PostgreSQL;password = ***;Host=db"},
        {"Pwd=s3cret;Host=db", "Pwd=***;Host=db"},
        {"PGPASSWORD=s3cret psql", "PGPASSWORD=***"},
        {"ftp://reader:s3cret@192.168.1.20/data", "ftp://reader:***@192.168.1.20/data"},
        {"Provider=SQLite;Data Source=/home/office/data/ZORODODDB.mdb",
         "Provider=SQLite;Data Source=/home/office/data/ZORODODDB.mdb"},
        {"データベースが見つかりません: /inst/ZORODODDB.mdb", "データベースが見つかりません: /inst/ZORODODDB.mdb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::maskSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
}

TEST_F(ProgramLogTest, AReportedFailureIsShownAndItsReasonLoggedUnderTheProgramsCategory)
{
    writeConnectionFiles("Provider=SQLite;Data Source=" + dataFolder + "/M.mdb");
    const common::ProgramLog log(QStringLiteral("rollgate"));
    ASSERT_TRUE(log.writesToFile());
    EXPECT_EQ(log.filePath(), dataFolder + "/rollgate.log");
    EXPECT_STREQ(common::programLog().categoryName(), "velmora.rollgate");

    common::reportFailureAs(QStringLiteral("ＣＳＶ出力できません "), QStringLiteral("ファイルを書けません: /x/y.csv\n(disk full)"));
    EXPECT_FALSE(common::ui::runReportingFailure([] { throw platform::Failure(QStringLiteral("列 Sdate がありません")); }));

    EXPECT_EQ(dialogs.messages, (QStringList{"ＣＳＶ出力できません ", "列 Sdate がありません"}));
    const QString text = logText(log.filePath());
    EXPECT_TRUE(text.contains("warning velmora.rollgate: ファイルを書けません: /x/y.csv\n    (disk full)")) << text.toStdString();
    EXPECT_TRUE(text.contains("warning velmora.rollgate: 列 Sdate がありません")) << text.toStdString();
}

TEST_F(ProgramLogTest, AFailedStartIsLoggedWithoutTheConnectionPassword)
{
    const common::ProgramLog log(QStringLiteral("dayroll"));
    // A server nobody listens on: the start fails and names what it could not reach.
    const QString connection = QStringLiteral(
        "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=velmora_master;User ID=staff;Password=s3cret-pw");
    writeConnectionFiles(connection);
    common::AppContext context;
    EXPECT_FALSE(common::ui::runStartupFrame(nullptr, context, common::Needs::Both));
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Whatever else a message carries (Qt's own warnings, a reason that names the connection).
    qWarning("driver said: %s", qPrintable(connection));
    common::logFailure(QStringLiteral("cannot open %1").arg(connection));

    const QString text = logText(log.filePath());
    EXPECT_TRUE(text.contains(dialogs.messages[0].section(QLatin1Char('\n'), 0, 0))) << text.toStdString();
    EXPECT_TRUE(text.contains("User ID=staff;Password=***")) << text.toStdString();
    EXPECT_FALSE(text.contains("s3cret")) << text.toStdString();
}

TEST_F(ProgramLogTest, AnUnwritableLogTakesNothingFromTheProgram)
{
    // A file where the log's folder should be: nothing can be created below it, whoever runs the test.
    const QString blocker = dir.path() + "/blocker";
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const common::ProgramLog log(QStringLiteral("subjlist"), blocker + "/exe");
    EXPECT_FALSE(log.writesToFile());
    EXPECT_STREQ(common::programLog().categoryName(), "velmora.subjlist");

    // The program starts and reports as ever.
    writeConnectionFiles(QStringLiteral("Provider=SQLite;Data Source=***/M.mdb"));
    common::AppContext context;
    EXPECT_TRUE(common::ui::runStartupFrame(nullptr, context, common::Needs::None));
    common::reportFailure(QStringLiteral("科目マスターを読めません"));
    EXPECT_EQ(dialogs.messages, QStringList{"科目マスターを読めません"});
    EXPECT_FALSE(QFileInfo::exists(blocker + "/exe/subjlist.log"));
}

// The log is kept in the data folder, beside the databases: a program folder built afresh (its connection
// files written again) goes on with the same log.
TEST_F(ProgramLogTest, ALogKeepsEarlierRunsAlsoOfAProgramFolderBuiltAfreshAndHandsBackWhenClosed)
{
    const QString master = "Provider=SQLite;Data Source=" + dataFolder + "/M.mdb";
    writeConnectionFiles(master);
    {
        const common::ProgramLog first(QStringLiteral("statsweep"));
        common::logFailure(QStringLiteral("first run's reason"));
    }
    EXPECT_STREQ(common::programLog().categoryName(), "velmora");
    ASSERT_TRUE(QDir(programFolder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(programFolder));
    writeConnectionFiles(master);
    const common::ProgramLog second(QStringLiteral("statsweep"));
    common::logFailure(QStringLiteral("second run's reason"));
    EXPECT_EQ(second.filePath(), dataFolder + "/statsweep.log");
    const QString text = logText(second.filePath());
    EXPECT_TRUE(text.contains("first run's reason") && text.contains("second run's reason")) << text.toStdString();
}
