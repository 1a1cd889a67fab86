#include "StoredReaderFiles.h"
#include "common/schema/Schema.h"
#include "platform/Database.h"
#include "platform/NativeStatements.h"
#include <openssl/sha.h>

namespace rollgate {

namespace {

QString digestOf(const QByteArray& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()), digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

} // namespace

void ensureStoredReaderFiles(const QSqlDatabase& attendance)
{
    if (!platform::tableExists(attendance, kStoredReaderFilesTable))
        common::schema::createSchema(attendance, common::schema::DatabaseKind::Attendance);
}

// Through the engine's own client: Qt's PostgreSQL driver spends three round trips on each statement, and
// these run for every file inside the intake's unit of work.
qsizetype storedStart(const QSqlDatabase& attendance, const QString& source, const QByteArray& content)
{
    platform::NativeQuery query(attendance, QStringLiteral("SELECT Fbytes, Fdigest FROM 取込済み読取ファイル WHERE Fsource = ?"),
                                {source});
    if (!query.next())
        return 0;
    const qsizetype bytes = query.wholeNumber(0).value_or(0);
    const QString digest = query.text(1);
    if (bytes <= 0 || bytes > content.size() || digestOf(content.left(bytes)) != digest)
        return 0;
    return bytes;
}

void rememberStored(const QSqlDatabase& attendance, const QString& source, const QByteArray& content)
{
    platform::BulkStatement forget(attendance, QStringLiteral("DELETE FROM 取込済み読取ファイル WHERE Fsource = ?"));
    forget.add({source});
    forget.flush();
    platform::BulkStatement remember(
        attendance, QStringLiteral("INSERT INTO 取込済み読取ファイル (Fsource, Fbytes, Fdigest) VALUES (?, ?, ?)"));
    remember.add({source, static_cast<qlonglong>(content.size()), digestOf(content)});
    remember.flush();
}

} // namespace rollgate
