#include "StoredReaderFiles.h"
#include "common/schema/Schema.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include "platform/NativeStatements.h"
#include <openssl/evp.h>

namespace rollgate {

namespace {

QString digestOf(const QByteArray& bytes)
{
    // Fetched once: OpenSSL's one-call SHA256() looks the algorithm up again on every call, which cost more
    // than hashing a reader file.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!sha256 || EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, sha256, nullptr) != 1)
        throw platform::Failure(QStringLiteral("SHA-256 を計算できません"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

} // namespace

void ensureStoredReaderFiles(const QSqlDatabase& attendance)
{
    if (!platform::tableExists(attendance, kStoredReaderFilesTable))
        common::schema::createSchema(attendance, common::schema::DatabaseKind::Attendance);
}

// Through the engine's own client: Qt's PostgreSQL driver spends three round trips on each statement, and
// these run for every file inside the intake's unit of work.
qsizetype storedStart(const QSqlDatabase& attendance, const QString& place, const QByteArray& content)
{
    platform::NativeQuery query(attendance, QStringLiteral("SELECT Fbytes, Fdigest FROM 取込済み読取ファイル WHERE Fsource = ?"),
                                {place});
    if (!query.next())
        return 0;
    const qsizetype bytes = query.wholeNumber(0).value_or(0);
    const QString digest = query.text(1);
    if (bytes <= 0 || bytes > content.size() || digestOf(content.left(bytes)) != digest)
        return 0;
    return bytes;
}

void rememberStored(const QSqlDatabase& attendance, QStringList places, const QByteArray& content)
{
    places.removeDuplicates(); // one row a place
    const QString digest = digestOf(content);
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
