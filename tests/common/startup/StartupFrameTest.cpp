#include "RecordingStarter.h"
#include "ScriptedDialogs.h"
#include "TestDatabases.h"
#include "TestChild.h"
#include "WindowTesting.h"
#include "common/ui/JapaneseApplication.h"
#include "common/ui/StartupFrame.h"
#include "platform/ProgramStarter.h"
#include "platform/TextFile.h"
#include "platform/WindowPlacement.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <cstdio>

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

// Closing a window by its frame takes its end button's way back to the launcher; while the button is
// disabled (long work running) the frame does nothing; the program's own close of the window is its own.
TEST(EndButton, ClosingByTheFrameGoesBackToTheLauncherAsTheEndButtonDoes)
{
    ScriptedDialogs dialogs;
    RecordingStarter starter;
    auto makeWindow = [] {
        auto* window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* end = new QPushButton(QStringLiteral("終了"), window);
        common::ui::connectEndButton(end, window);
        window->show();
        return std::pair{QPointer<QWidget>(window), end};
    };

    auto [window, end] = makeWindow();
    end->setEnabled(false);
    windowtesting::closeByFrame(window);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(starter.started.isEmpty());

    end->setEnabled(true);
    windowtesting::closeByFrame(window);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(starter.started, QStringList{"menu"});

    auto [other, otherEnd] = makeWindow();
    other->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(starter.started.size(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

namespace {

// A program's start with the environment the test gives it: what Qt's file dialog shows of a file whose
// folder VELMORA_CHILD_FOLDER names, and the locale and translations in force.
int runJapaneseApplicationChild()
{
    int argc = 1;
    char name[] = "japanese-application";
    char* argv[] = {name, nullptr};
    common::ui::JapaneseApplication app(argc, argv);
    const QString folder = qEnvironmentVariable("VELMORA_CHILD_FOLDER");
    QFileDialog dialog(nullptr, QStringLiteral("ファイル"), folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return 2;
    const QString file = folder + QStringLiteral("/出席データ.txt");
    QEventLoop loop;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!model->index(file).isValid())
        loop.exec();
    std::printf("date %s\n", model->index(file, 3).data().toString().toUtf8().constData());
    std::printf("heading %s\n", model->headerData(3, Qt::Horizontal).toString().toUtf8().constData());
    std::printf("button %s\n", QCoreApplication::translate("QPlatformTheme", "Cancel").toUtf8().constData());
    std::printf("locale %s\n", QLocale().name().toUtf8().constData());
    std::printf("environment %s\n", qgetenv("LC_ALL").constData());
    return 0;
}

const TestChildRegistration kJapaneseApplicationChild("japanese-application", runJapaneseApplicationChild,
                                                      TestChildApplication::Own);

} // namespace

// Every program speaks Japanese whatever the environment says (the run command sets LANG=C.UTF-8): Qt's
// own texts, and the dates its file dialog shows. The programs it starts get the environment as it was.
TEST(JapaneseApplication, QtsOwnDialogsSpeakJapaneseWhateverTheEnvironmentSays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("出席データ.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 6, 15), QTime(9, 5)), QFileDevice::FileModificationTime));
    file.close();

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("VELMORA_CHILD_FOLDER"), folder.path());
    QProcess child;
    child.setWorkingDirectory(folder.path()); // not the folder an earlier test made current and removed
    startTestChild(child, "japanese-application", environment);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"date 2026/06/15 9:05", "heading 更新日", "button キャンセル", "locale ja_JP",
                           "environment C.UTF-8"}));
}
