#pragma once
#include "common/ProgramDatabases.h"

class QWidget;

namespace common::ui {

// What a program does when its start fails, after the user was told why: every program but the launcher
// goes back to the launcher as its end button would; the launcher itself just ends.
enum class OnStartFailure { BackToLauncher, End };

// The start of every program's start-up window: centre it (unless the program leaves it where it is),
// read the connection files and open the connections the program needs. On failure the user is told
// why, the launcher is started (see OnStartFailure) and false comes back; the program then ends with a
// non-zero status.
bool runStartupFrame(QWidget* window, AppContext& context, Needs needs, bool center = true,
                     OnStartFailure onFailure = OnStartFailure::BackToLauncher);

// The end button: start the launcher, then close the window that holds the button.
void endToLauncher(QWidget* window);

inline const QString kLauncherProgram = QStringLiteral("menu");

} // namespace common::ui
