#include "StoredReaderFiles.h"
#include "common/schema/Schema.h"
#include "platform/Database.h"
#include "platform/Digest.h"
#include "platform/Failure.h"
#include "platform/NativeStatements.h"

namespace rollgate {

void ensureStoredReaderFiles(const QSqlDatabase& attendance)
{
    if (!platform::tableExists(attendance, kStoredReaderFilesTable))
        common::schema::createSchema(attendance, common::schema::DatabaseKind::Attendance);
}

// Through the engine's own client: Qt's driver for a server spends three round trips on each statement, and
// these run for every file inside the intake's unit of work.
qsizetype storedStart(const QSqlDatabase& attendance, const QString& place, const QByteArray& content)
{
    platform::NativeQuery query(attendance, QStringLiteral("SELECT Fbytes, Fdigest FROM 取込済み読取ファイル WHERE Fsource = ?"),
                                {place});
    if (!query.next())
        return 0;
    const qsizetype bytes = query.wholeNumber(0).value_or(0);
    const QString digest = query.text(1);
    if (bytes <= 0 || bytes > content.size() || platform::sha256Hex(content.left(bytes)) != digest)
        return 0;
    return bytes;
}

void rememberStored(const QSqlDatabase& attendance, QStringList places, const QByteArray& content)
{
    places.removeDuplicates(); // one row a place
    const QString digest = platform::sha256Hex(content);
    platform::BulkStatement forget(attendance, QStringLiteral("DELETE FROM 取込済み読取ファイル WHERE Fsource = ?"));
    for (const QString& place : places)
        forget.add({place});
    forget.flush();
    platform::BulkStatement remember(
        attendance, QStringLiteral("INSERT INTO 取込済み読取ファイル (Fsource, Fbytes, Fdigest) VALUES (?, ?, ?)"));
    for (const QString& place : places)
        remember.add({place, static_cast<qlonglong>(content.size()), digest});
    remember.flush();
}

} // namespace rollgate
