#include "ImportFileChoice.h"
#include "common/ProgramLog.h"
#include "common/FolderMemory.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include <QLineEdit>

namespace common::ui {

void chooseImportFile(QLineEdit* box, const QSqlDatabase& master, int slot, const QString& caption)
{
    try {
        const QString chosen = platform::dialogs().openFileName(caption, GetSavedFolder(master, slot), QString());
        if (chosen.isEmpty())
            return;
        box->setText(chosen);
        SaveFolder(master, slot, chosen);
    } catch (const platform::Failure& failure) {
        // The click ends without a word, as a cancelled dialog does; the reason is kept in the log.
        logFailure(failure.message());
    }
}

} // namespace common::ui
