#pragma once
#include "common/AppContext.h"
#include <QDate>
#include <QString>
#include <functional>

namespace pupilroll {

// The save dialog of a CSV output: starts in the slot's remembered folder, remembers the chosen path and
// hands it to write(); the result's message is shown. Cancelling writes nothing and says nothing. Without a
// window start (none could be read at the load) there are no dates to write: the user is told so.
enum class ExportResult;
void saveCsv(common::AppContext& context, const QDate& windowStart, int folderSlot,
             const std::function<ExportResult(const QString&)>& write);

} // namespace pupilroll
