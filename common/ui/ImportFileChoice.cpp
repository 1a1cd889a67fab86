#include "ImportFileChoice.h"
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
    } catch (const platform::Failure&) {
    }
}

} // namespace common::ui
