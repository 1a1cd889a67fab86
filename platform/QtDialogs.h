#pragma once

// Qt's own message boxes, questions, input and file dialogs, modal over the active window, behind the
// dialog seam (Dialogs.h). Set once by the application object of every program with windows.
namespace platform {

void useQtDialogs();

} // namespace platform
