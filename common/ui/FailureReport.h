#pragma once
#include <QString>
#include <functional>

namespace common::ui {

// Runs one action of a window: a failing statement (a platform::Failure) is reported (common::reportFailure:
// told in a message box with the given title, its reason written to the program's log) and ends the action;
// the window stays as it was. False when the action failed.
bool runReportingFailure(const std::function<void()>& action, const QString& title = {});

} // namespace common::ui
