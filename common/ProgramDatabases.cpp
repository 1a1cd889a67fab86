/*
 * Reads the program folder's connection files into the context and opens the connections the
 * program needs. A connection that is already open is kept, so a second call reopens nothing.
 */
#include "ProgramDatabases.h"
#include "DatabaseLocations.h"
#include "platform/Database.h"
#include "platform/ProgramStarter.h"

namespace common {

namespace {
const QString kMasterConnectionName = QStringLiteral("master");
const QString kAttendanceConnectionName = QStringLiteral("attendance");
} // namespace

void openProgramDatabases(AppContext& context, Needs needs)
{
    const DatabaseLocations locations = ReadDatabaseLocations(platform::programFolder());
    context.masterConnectionString = locations.master;
    context.attendanceConnectionString = locations.attendance;
    // Needs::None still stores both connection strings, but opens nothing.
    if (needs == Needs::None)
        return;
    if (!context.master.isOpen())
        context.master = platform::openDatabase(locations.master, kMasterConnectionName, platform::OpenMode::MustExist,
                                               platform::DatabaseRole::Master);
    // MasterOnly stops after the master; only Both opens attendance.
    if (needs == Needs::Both && !context.attendance.isOpen())
        context.attendance = platform::openDatabase(locations.attendance, kAttendanceConnectionName);
}

} // namespace common
