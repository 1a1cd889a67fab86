#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The subject list for the card readers: kamoku.txt in every terminal data folder, that is every folder below
// the settings' File that holds a reader touch file 出席データ.txt.
namespace subjlist {

inline const QString kCheckSettingsMessage = QStringLiteral("初期設定を確認してください");
inline const QString kTransferredMessage = QStringLiteral("転送しました。次回の同期より端末に転送されます");
inline const QString kTransferFailedMessage = QStringLiteral("次のフォルダに転送できませんでした");
inline const QString kSubjectListFileName = QStringLiteral("kamoku.txt");
inline const QString kTouchFileName = QStringLiteral("出席データ.txt");

// One line per subject, code "-" name (a subject without a name gives its code and "-"), ordered by code.
QStringList subjectListLines(const QSqlDatabase& master);

enum class TransferEnd {
    NotConfigured, // no settings row, no File, no such folder or no terminal folder below it
    Refused,       // the list could not be made (a name the readers' code page cannot hold); nothing written
    SomeFailed,    // the folders that could not be written were named; the others got the list
    Transferred,
};

struct TransferReport {
    TransferEnd end = TransferEnd::NotConfigured;
    QStringList written; // the terminal folders that received the list
    QStringList failed;  // the terminal folders that did not
};

// TransferSubjectList: writes the list afresh into every terminal folder and tells the user the outcome.
// Each file is replaced whole through a temporary file, so a terminal never holds half a list or none.
// Folder links are not followed, and a folder that resolves outside the root is not written.
TransferReport TransferSubjectList(const QSqlDatabase& master);

} // namespace subjlist
