#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the reader intake has stored from each place a reader file lies in (a reader, a terminal's folder,
// the FTP work copy). A file read again (its deletion failed, or the program died between storing and
// deleting) must not bring back touches of a lesson authenticated meanwhile: its stored start is passed over
// and only the lines after it are recorded. The place, not the file's name, is the key: the next intake may
// have renamed the file. Every call runs inside the caller's transaction, after the raw table is locked for
// writing.
namespace rollgate {

inline const QString kStoredReaderFilesTable = QStringLiteral("取込済み読取ファイル");

// Makes the table when an installation older than it lacks it (before any transaction).
void ensureStoredReaderFiles(const QSqlDatabase& attendance);

// The number of bytes at the start of content that were stored already from this place: those of the
// last store when content still starts with exactly them, else 0 (another file).
qsizetype storedStart(const QSqlDatabase& attendance, const QString& place, const QByteArray& content);

// Remembers that all of content is stored from each of these places.
void rememberStored(const QSqlDatabase& attendance, QStringList places, const QByteArray& content);

} // namespace rollgate
