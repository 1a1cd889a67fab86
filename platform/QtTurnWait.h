#pragma once

// The windows' way of showing that a unit of work waits for another program's (TurnWait in Database.h):
// a busy cursor over every window while it waits, which repaint meanwhile. Set once by the application
// object of every program with windows.
namespace platform {

void useBusyCursorForTurns();

} // namespace platform
