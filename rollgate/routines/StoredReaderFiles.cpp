#include "StoredReaderFiles.h"
#include "common/schema/Schema.h"
#include "platform/Database.h"
#include <QCryptographicHash>

namespace rollgate {

namespace {

QString digestOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

void ensureStoredReaderFiles(const QSqlDatabase& attendance)
{
    if (!platform::tableExists(attendance, kStoredReaderFilesTable))
        common::schema::createSchema(attendance, common::schema::DatabaseKind::Attendance);
}

qsizetype storedStart(const QSqlDatabase& attendance, const QString& source, const QByteArray& content)
{
    QSqlQuery query = platform::runSql(
        attendance, QStringLiteral("SELECT Fbytes, Fdigest FROM 取込済み読取ファイル WHERE Fsource = ?"), {source});
    if (!query.next())
        return 0;
    const qsizetype bytes = platform::field(query, QStringLiteral("Fbytes")).toLongLong();
    const QString digest = platform::fieldText(query, QStringLiteral("Fdigest"));
    if (bytes <= 0 || bytes > content.size() || digestOf(content.left(bytes)) != digest)
        return 0;
    return bytes;
}

void rememberStored(const QSqlDatabase& attendance, const QString& source, const QByteArray& content)
{
    platform::runSql(attendance, QStringLiteral("DELETE FROM 取込済み読取ファイル WHERE Fsource = ?"), {source});
    platform::runSql(attendance,
                     QStringLiteral("INSERT INTO 取込済み読取ファイル (Fsource, Fbytes, Fdigest) VALUES (?, ?, ?)"),
                     {source, static_cast<qlonglong>(content.size()), digestOf(content)});
}

} // namespace rollgate
