#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the reader intake has stored from each reader file. A file read again (its deletion failed, or the
// program died between storing and deleting) must not bring back touches of a lesson authenticated
// meanwhile: its stored start is passed over and only the lines after it are recorded.
// Every call runs inside the caller's transaction, after the raw table is locked for writing.
namespace rollgate {

inline const QString kStoredReaderFilesTable = QStringLiteral("取込済み読取ファイル");

// Makes the table when an installation older than it lacks it (before any transaction).
void ensureStoredReaderFiles(const QSqlDatabase& attendance);

// The number of bytes at the start of content that were stored already from this source: those of the
// last store when content still starts with exactly them, else 0 (another file under the same name).
qsizetype storedStart(const QSqlDatabase& attendance, const QString& source, const QByteArray& content);

// Remembers that all of content is stored from each of these sources.
void rememberStored(const QSqlDatabase& attendance, QStringList sources, const QByteArray& content);

} // namespace rollgate
