/*
 * Makes sure the SQLite library behind Qt's driver is the same build as the one linked into this
 * program, by comparing source ids. On a mismatch it throws a Failure naming both versions. The
 * QSqlDatabase overload asks the driver through SQL and remembers success in a static flag. A
 * failed check leaves the flag unset, so the next call checks again.
 */
#include "EngineHandles.h"
#include "Failure.h"

#include <QSqlQuery>
#include <sqlite3.h>

namespace platform {

void requireSameSqliteLibrary(const QString& driverVersion, const QString& driverSourceId)
{
    const QString linkedSourceId = QString::fromLatin1(sqlite3_sourceid());
    // Only the source id decides; the version strings serve only the message.
    if (driverSourceId == linkedSourceId)
        return;
    throw Failure(QStringLiteral("SQLite のライブラリが一致しません: Qt の SQLite ドライバーは %1 (%2)、"
                                 "このプログラムは %3 (%4) を使っています。同じ SQLite でプログラムを作り直してください。")
                      .arg(driverVersion, driverSourceId, QString::fromLatin1(sqlite3_libversion()), linkedSourceId));
}

void requireSameSqliteLibrary(const QSqlDatabase& db)
{
    static bool checked = false;
    if (checked)
        return;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT sqlite_version(), sqlite_source_id()")) || !query.next())
        throw Failure(QStringLiteral("SQLite の版を確かめられません: %1").arg(query.lastError().text()));
    requireSameSqliteLibrary(query.value(0).toString(), query.value(1).toString());
    // Set only after a passing check, since a failing check throws before reaching here.
    checked = true;
}

} // namespace platform
