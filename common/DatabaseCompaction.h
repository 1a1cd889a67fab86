#pragma once
#include <QString>

namespace common {

// Compacts the master database, then the attendance database, each in place on a connection of its own
// that is closed again. The caller holds no connection on either. Throws Failure naming the database that
// could not be compacted (another program busy on it, say); the attendance database is not touched when
// the master's compaction failed, and a failed compaction leaves its database whole.
void CompactDatabases(const QString& masterConnectionString, const QString& attendanceConnectionString);

} // namespace common
