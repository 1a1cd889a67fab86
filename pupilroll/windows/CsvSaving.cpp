/*
 * Runs a CSV export from either window. It checks for a window start, asks for a path, remembers
 * the chosen folder, calls the window's writer and reports the result or a Failure.
 */
#include "CsvSaving.h"
#include "common/ProgramLog.h"
#include "routines/StudentTable.h"
#include "routines/WindowDays.h"
#include "common/CsvSaveDialog.h"
#include "common/FolderMemory.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"

namespace pupilroll {

void saveCsv(common::AppContext& context, const QDate& windowStart, int folderSlot,
             const std::function<ExportResult(const QString&)>& write)
{
    // A QDate that load never set is invalid, so no dialog opens.
    if (!windowStart.isValid()) {
        platform::showMessage(kNoWindowMessage);
        return;
    }
    try {
        const QString path = common::askCsvSavePath(context.master, folderSlot, QString());
        if (path.isEmpty())
            return;
        // The folder is remembered before writing, so it is kept even when the write throws.
        common::SaveFolder(context.master, folderSlot, path);
        // NoRows shows its own message, distinct from the exported message.
        platform::showMessage(write(path) == ExportResult::Written ? kExportedMessage : kNoRowsToExportMessage);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

} // namespace pupilroll
