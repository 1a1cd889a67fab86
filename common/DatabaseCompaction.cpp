#include "DatabaseCompaction.h"
#include "platform/Database.h"
#include "platform/Failure.h"

namespace common {

namespace {

const QString kCompactionConnection = QStringLiteral("compaction");

void compactOne(const QString& connectionString)
{
    const platform::ConnectionSpec spec = platform::parseConnectionString(connectionString);
    const QString shown = spec.engine == platform::Engine::SQLite ? spec.dataSource : spec.database;
    struct Closer {
        ~Closer() { platform::closeDatabase(kCompactionConnection); }
    } closer;
    try {
        platform::compactDatabase(platform::openDatabase(connectionString, kCompactionConnection));
    } catch (const platform::Failure& failure) {
        throw platform::Failure(QStringLiteral("データベースを最適化できませんでした: %1\n%2").arg(shown, failure.message()));
    }
}

} // namespace

void CompactDatabases(const QString& masterConnectionString, const QString& attendanceConnectionString)
{
    compactOne(masterConnectionString);
    compactOne(attendanceConnectionString);
}

} // namespace common
