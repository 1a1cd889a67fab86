/*
 * Checks that startProgram launches a bare program name from the folder given to setProgramFolder,
 * and that it reports a refusal through the dialogs. The first test runs through a
 * RecordingStarter, which records names and folders and can mark a name missing. The second runs
 * through the real starter in a temporary folder. Each test empties the program folder at its end
 * so no later test inherits it.
 */
#include "RecordingStarter.h"
#include "ScriptedDialogs.h"
#include "platform/ProgramStarter.h"
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(ProgramStarter, StartsByNameFromTheProgramFolder)
{
    ScriptedDialogs dialogs;
    RecordingStarter starter;
    platform::setProgramFolder("/opt/velmora/exe");
    EXPECT_TRUE(platform::startProgram("rollgate"));
    EXPECT_EQ(starter.started, QStringList{"rollgate"});
    EXPECT_EQ(starter.folders, QStringList{"/opt/velmora/exe"});
    starter.missing.insert("dayroll");
    EXPECT_FALSE(platform::startProgram("dayroll"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("dayroll"));
    EXPECT_FALSE(platform::startProgram("../bin/sh")); // a path is never a program name
    platform::setProgramFolder({});
}

TEST(ProgramStarter, RealStarterRefusesAMissingProgram)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    platform::setProgramFolder(dir.path());
    EXPECT_FALSE(platform::startProgram("notthere"));
    EXPECT_EQ(dialogs.messages.size(), 1);

    // A real executable starts, detached, with the program folder as its working folder.
    const QString script = dir.filePath("probe");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\npwd > started.txt\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(platform::startProgram("probe"));
    // A detached start returns before the script runs, so the test polls up to 100 times at 20 ms,
    // about two seconds in all.
    for (int i = 0; i < 100 && !QFile::exists(dir.filePath("started.txt")); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(dir.filePath("started.txt")));
    platform::setProgramFolder({});
}
