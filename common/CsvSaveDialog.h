#pragma once
#include <QSqlDatabase>
#include <QString>

// The CSV save dialog, opened in the folder remembered in a slot of ホルダー (FolderMemory.h). Remembering the
// answer is left to the caller, which decides what a failure to store it means.
namespace common {

inline const QString kCsvFileFilter = QStringLiteral("ＣＳＶファイル(*.csv)");

// The save dialog for a CSV file; empty when the user cancels.
QString askCsvSavePath(const QSqlDatabase& master, int slot, const QString& caption = QStringLiteral("CSV出力"));

} // namespace common
