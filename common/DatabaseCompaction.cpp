/*
 * Compacts the master database and then the attendance database, each on a connection opened for
 * the purpose under one fixed name.
 */
#include "DatabaseCompaction.h"
#include "platform/Database.h"
#include "platform/Failure.h"

namespace common {

namespace {

const QString kCompactionConnection = QStringLiteral("compaction");

void compactOne(const QString& connectionString)
{
    const QString shown = platform::shownDatabaseName(platform::parseConnectionString(connectionString));
    // The destructor closes the connection on every way out, a throw from opening or compacting
    // included, so the next call can open the name again.
    struct Closer {
        ~Closer() { platform::closeDatabase(kCompactionConnection); }
    } closer;
    try {
        platform::compactDatabase(platform::openDatabase(connectionString, kCompactionConnection));
    } catch (const platform::Failure& failure) {
        // The rethrown Failure adds the database's shown name in front of the platform's message.
        throw platform::Failure(QStringLiteral("データベースを最適化できませんでした: %1\n%2").arg(shown, failure.message()));
    }
}

} // namespace

void CompactDatabases(const QString& masterConnectionString, const QString& attendanceConnectionString)
{
    // The master goes first; a throw there leaves the attendance database untouched.
    compactOne(masterConnectionString);
    compactOne(attendanceConnectionString);
}

} // namespace common
