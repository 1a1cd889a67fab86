#pragma once
#include "common/ProgramDatabases.h"

class QWidget;

namespace common::ui {

// The start of every program's start-up window: centre it (unless the program leaves it where it is),
// read the connection files and open the connections the program needs. On failure the user is told
// why and false comes back; the program then ends with a non-zero status.
bool runStartupFrame(QWidget* window, AppContext& context, Needs needs, bool center = true);

// The end button: start the launcher, then close the window that holds the button.
void endToLauncher(QWidget* window);

inline const QString kLauncherProgram = QStringLiteral("menu");

} // namespace common::ui
