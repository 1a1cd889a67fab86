#pragma once
#include <QString>

// Programs start each other by name from the one program folder. Tests replace the starter with a recorder.
namespace platform {

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts <program folder>/<name> detached, with the program folder as working folder.
    // False when it cannot be started.
    virtual bool start(const QString& programFolder, const QString& name) = 0;
};

ProgramStarter& programStarter();
void installProgramStarter(ProgramStarter* starter); // nullptr restores the real one

// The folder that holds every executable: this program's own folder, unless a test set another.
QString programFolder();
void setProgramFolder(const QString& folder); // empty restores the default

// Starts a program by name; when it cannot be started, says so in a message box and returns false.
bool startProgram(const QString& name);

} // namespace platform
