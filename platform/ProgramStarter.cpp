/*
 * Starts other programs by bare file name from one program folder, through a replaceable starter
 * object. startProgram checks the name, then hands the folder and name to the installed starter,
 * or to the built-in detached starter when none is installed. The folder is the one set by
 * setProgramFolder, or this executable's own directory when none is set. Any refusal or failed
 * start shows a message and returns false.
 */
#include "ProgramStarter.h"
#include "Dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace platform {

namespace {

class DetachedStarter : public ProgramStarter {
public:
    bool start(const QString& folder, const QString& name) override
    {
        const QString path = folder + QLatin1Char('/') + name;
        const QFileInfo file(path);
        // A missing path, a directory or a file without execute permission is refused before any
        // launch is tried.
        if (!file.isFile() || !file.isExecutable())
            return false;
        // The program gets no arguments and runs with the program folder as its working directory.
        return QProcess::startDetached(path, {}, folder);
    }
};

DetachedStarter g_detached;
ProgramStarter* g_starter = nullptr;
QString g_programFolder;

} // namespace

// A null installed starter falls back to the detached one.
ProgramStarter& programStarter() { return g_starter ? *g_starter : g_detached; }

void installProgramStarter(ProgramStarter* starter) { g_starter = starter; }

QString programFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) { g_programFolder = folder; }

bool startProgram(const QString& name)
{
    // A program name is a bare file name; anything with a path in it is refused.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")
        || !programStarter().start(programFolder(), name)) {
        showMessage(QStringLiteral("%1 を起動できません。プログラムフォルダーを確認してください。").arg(name));
        return false;
    }
    return true;
}

} // namespace platform
