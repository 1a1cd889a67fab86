/*
 * Opens the CSV save dialog in the folder remembered in the given ホルダー slot, filtered to CSV
 * files.
 */
#include "CsvSaveDialog.h"
#include "FolderMemory.h"
#include "platform/Dialogs.h"

namespace common {

QString askCsvSavePath(const QSqlDatabase& master, int slot, const QString& caption)
{
    return platform::dialogs().saveFileName(caption, GetSavedFolder(master, slot), kCsvFileFilter);
}

} // namespace common
