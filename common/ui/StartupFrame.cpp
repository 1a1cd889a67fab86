#include "StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/ProgramStarter.h"
#include "platform/WindowPlacement.h"

#include <QWidget>

namespace common::ui {

bool runStartupFrame(QWidget* window, AppContext& context, Needs needs, bool center, OnStartFailure onFailure)
{
    if (center && window)
        platform::CenterForm(window);
    try {
        openProgramDatabases(context, needs);
    } catch (const platform::Failure& failure) {
        platform::showMessage(failure.message());
        // Rather than leave the user with no window at all.
        if (onFailure == OnStartFailure::BackToLauncher)
            platform::startProgram(kLauncherProgram);
        return false;
    }
    return true;
}

void endToLauncher(QWidget* window)
{
    // The window closes whether or not the launcher could be started; startProgram has said why not.
    platform::startProgram(kLauncherProgram);
    window->close();
}

} // namespace common::ui
