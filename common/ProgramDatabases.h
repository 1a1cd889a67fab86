#pragma once
#include "AppContext.h"

namespace common {

enum class Needs { None, MasterOnly, Both };

// Steps 2 to 4 of every program's start: read the connection files of the program folder and open the
// connections the program needs (already open ones are kept). Throws Failure with a message for the user.
void openProgramDatabases(AppContext& context, Needs needs);

} // namespace common
