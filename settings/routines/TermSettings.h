#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The settings row 期 as the settings editor shows it: term dates, the readers' network and login, the
// folder on the readers and the root of the terminals' data folders.
namespace settings {

inline const QString kSavedMessage = QStringLiteral("保存しました");
inline const QString kNoSettingsRowMessage = QStringLiteral("初期設定データ（期）がありません");
inline const QString kNothingStoredMessage = QStringLiteral("初期設定データ（期）がないため、保存されませんでした");
// The open dialog stands in a folder with this name preset; the folder is what the user chooses.
inline const QString kFolderDialogPresetName = QStringLiteral("同期ホルダー（My Documents）指定");

struct TermSettings {
    QString termStart;     // ksymd
    QString termEnd;       // keymd
    QString segment;       // ip
    QString login;         // idpass: a secret, shown masked only
    QString readerFolder;  // Dir
    QString terminalsRoot; // File
};

// The term dates: each box must hold a date ("yyyy/m/d" or "yy/mm/dd"), and the end may not lie before
// the start. Every program that checks a date against the term reads them so.
enum class TermProblem { StartNotADate, EndNotADate, EndBeforeStart };
std::optional<TermProblem> checkTermDates(const QString& start, const QString& end);
// The message, naming the box concerned.
QString termProblemMessage(TermProblem problem);

// The first row of 期; nullopt when there is none. A Null column reads as "".
std::optional<TermSettings> loadTermSettings(const QSqlDatabase& master);

// Stores the six texts as typed into the row of 期 and leaves its other columns alone. The row is never
// added: false when there is none, and nothing is stored. Term dates that checkTermDates refuses store
// nothing either (Failure with termProblemMessage).
bool saveTermSettings(const QSqlDatabase& master, const TermSettings& values);

// The folder in which the dialog stood: the chosen path without its last part and the separator before it.
QString folderOfChosenPath(const QString& path);

} // namespace settings
