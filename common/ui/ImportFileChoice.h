#pragma once
#include <QSqlDatabase>
#include <QString>

class QLineEdit;

namespace common::ui {

// The ファイル検索 button of the import windows: the open dialog starts in the folder remembered in the slot,
// the chosen path goes into the box and is remembered. A cancelled dialog leaves the box as it was; a
// failing dialog or store ends the click without a word (the import itself reports what is wrong).
void chooseImportFile(QLineEdit* box, const QSqlDatabase& master, int slot, const QString& caption = {});

} // namespace common::ui
