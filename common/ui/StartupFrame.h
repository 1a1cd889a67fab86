#pragma once
#include "common/ProgramDatabases.h"

class QAbstractButton;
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

// runStartupFrame for a program's first window made just before: the window back when the start
// succeeded; when it failed the window is deleted and nullptr comes back.
template <typename Window>
Window* keepIfStarted(Window* window, AppContext& context, Needs needs, bool center = true,
                      OnStartFailure onFailure = OnStartFailure::BackToLauncher)
{
    if (runStartupFrame(window, context, needs, center, onFailure))
        return window;
    delete window;
    return nullptr;
}

// The end button: start the launcher, then close the window that holds the button.
void endToLauncher(QWidget* window);

// Wires the end button (終了) of a window that goes back to the launcher: a click runs endToLauncher, and
// closing the window by its frame does the same (closeByFrameAsEndButton).
void connectEndButton(QAbstractButton* button, QWidget* window);

// Closing the window by its frame presses its end button instead, so that the frame takes the end
// button's way: back to the launcher, or to the program's other window, rather than ending the program
// with nothing left on the screen. While the button is disabled (long work running) the frame does
// nothing. The program's own closes of the window are left alone.
void closeByFrameAsEndButton(QWidget* window, QAbstractButton* button);

inline const QString kLauncherProgram = QStringLiteral("menu");

} // namespace common::ui
