/*
 * Runs an action, turning a platform::Failure into a reported message and a false result; other
 * exceptions pass through.
 */
#include "FailureReport.h"
#include "common/ProgramLog.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"

namespace common::ui {

bool runReportingFailure(const std::function<void()>& action, const QString& title)
{
    try {
        action();
        return true;
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message(), title);
        return false;
    }
}

} // namespace common::ui
