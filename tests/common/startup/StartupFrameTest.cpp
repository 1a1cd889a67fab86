#include "RecordingStarter.h"
#include "ScriptedDialogs.h"
#include "TestDatabases.h"
#include "common/ui/QtTranslations.h"
#include "common/ui/StartupFrame.h"
#include <QCoreApplication>
#include "platform/ProgramStarter.h"
#include "platform/TextFile.h"
#include "platform/WindowPlacement.h"
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

TEST(CenterForm, HalvesTowardZero)
{
    EXPECT_EQ(platform::centeredOffset(1024, 400), 312);
    EXPECT_EQ(platform::centeredOffset(1025, 400), 312);
    EXPECT_EQ(platform::centeredOffset(800, 1001), -100); // wider than the screen: negative edge
}

TEST(StartupFrame, BadConnectionFileOrDatabaseEndsWithAMessageAndCreatesNothing)
{
    ScriptedDialogs dialogs;
    RecordingStarter starter;
    QTemporaryDir dir;
    const QString programDir = dir.path() + "/inst/exe";
    QDir().mkpath(programDir);
    platform::setProgramFolder(programDir);
    common::AppContext context;
    QWidget window;

    EXPECT_FALSE(common::ui::runStartupFrame(&window, context, common::Needs::Both));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("netdir.txt"));

    // Files present, but the database they name does not exist: nothing is created in its place.
    platform::writeTextFile(programDir + "/netdir.txt", {"Provider=SQLite;Data Source=***/ZORODODDB.mdb"},
                            platform::TextEncoding::Cp932);
    platform::writeTextFile(programDir + "/netdirD.txt", {"Provider=SQLite;Data Source=***/ZORODOD_D_DB.mdb"},
                            platform::TextEncoding::Cp932);
    EXPECT_FALSE(common::ui::runStartupFrame(&window, context, common::Needs::Both));
    ASSERT_EQ(dialogs.messages.size(), 2);
    // The missing file is named with its folder, so the user can find where it should be.
    EXPECT_EQ(dialogs.messages[1], QStringLiteral("データベースが見つかりません: %1")
                                       .arg(QDir::toNativeSeparators(QDir(dir.path()).canonicalPath() + "/inst/ZORODODDB.mdb")));
    EXPECT_FALSE(QFile::exists(dir.path() + "/inst/ZORODODDB.mdb"));
    // Each failed start went back to the launcher, as the end button does.
    EXPECT_EQ(starter.started, (QStringList{"menu", "menu"}));

    // The launcher needs no database: the connection files alone are enough. Its own failed start
    // only ends it.
    EXPECT_TRUE(common::ui::runStartupFrame(&window, context, common::Needs::None));
    QFile::remove(programDir + "/netdir.txt");
    EXPECT_FALSE(common::ui::runStartupFrame(&window, context, common::Needs::None, true,
                                             common::ui::OnStartFailure::End));
    EXPECT_EQ(starter.started.size(), 2);
    platform::setProgramFolder({});
}

class StartupFrameOnDatabases : public DbTest {};

TEST_P(StartupFrameOnDatabases, OpensBothConnectionsAndEndButtonStartsTheLauncher)
{
    RecordingStarter starter;
    common::AppContext context; // a fresh program: opens through the connection files of the program folder
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    ASSERT_TRUE(common::ui::runStartupFrame(window, context, common::Needs::Both));
    EXPECT_TRUE(context.master.isOpen());
    EXPECT_TRUE(context.attendance.isOpen());
    EXPECT_EQ(context.masterConnectionString, ctx.masterConnectionString);
    common::ui::endToLauncher(window);
    EXPECT_EQ(starter.started, QStringList{"menu"});
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

VELMORA_ON_BOTH_ENGINES(StartupFrameOnDatabases);

// Qt's own texts (standard buttons, file dialog) in Japanese whatever the machine's language.
TEST(QtTranslations, QtsOwnButtonsSpeakJapanese)
{
    ASSERT_TRUE(common::ui::loadQtTranslations());
    EXPECT_TRUE(common::ui::loadQtTranslations()); // a second call changes nothing
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));
}
