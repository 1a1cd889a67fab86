#include "Installation.h"

#include "Schema.h"
#include "common/DatabaseLocations.h"
#include "platform/Database.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace common::schema {

namespace {

const QString kMasterFile = QStringLiteral("ZORODODDB.mdb");
const QString kAttendanceFile = QStringLiteral("ZORODOD_D_DB.mdb");

// A connection file that exists is the installation's own choice (another file name, PostgreSQL) and
// is never replaced.
void writeConnectionFileWhenMissing(const QString& folder, const QString& fileName, const QString& databaseFile)
{
    const QString path = folder + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(path))
        return;
    platform::writeTextFile(path, {QStringLiteral("Provider=SQLite;Data Source=***/") + databaseFile},
                            platform::TextEncoding::Cp932);
}

// A SQLite file can only be created in a folder that exists.
void makeSqliteFolder(const QString& connectionString)
{
    const platform::ConnectionSpec spec = platform::parseConnectionString(connectionString);
    if (spec.engine != platform::Engine::SQLite)
        return;
    const QString folder = QFileInfo(spec.dataSource).absolutePath();
    if (!QDir().mkpath(folder))
        throw platform::Failure(QStringLiteral("データベースのフォルダを作成できません: %1").arg(folder));
}

// Closes and forgets the set-up's own connection however the work on it ends, so that nothing holds
// the database files open afterwards. Declared before the connection handle, it runs after it is gone.
class ConnectionRelease {
public:
    explicit ConnectionRelease(QString name) : m_name(std::move(name)) {}
    ~ConnectionRelease() { platform::closeDatabase(m_name); }
    ConnectionRelease(const ConnectionRelease&) = delete;
    ConnectionRelease& operator=(const ConnectionRelease&) = delete;

private:
    QString m_name;
};

void prepareDatabase(const QString& connectionString, const QString& connectionName, DatabaseKind kind)
{
    makeSqliteFolder(connectionString);
    ConnectionRelease release(connectionName);
    const QSqlDatabase db = platform::openDatabase(connectionString, connectionName, platform::OpenMode::Create);
    createSchema(db, kind);
    if (kind == DatabaseKind::Master)
        writeInstallationData(db);
}

// Puts the current folder back however the set-up ends: reading the connection files changes it.
class CurrentFolderGuard {
public:
    CurrentFolderGuard() : m_folder(QDir::currentPath()) {}
    ~CurrentFolderGuard() { QDir::setCurrent(m_folder); }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    QString m_folder;
};

} // namespace

void setupInstallation(const QString& programFolder)
{
    if (!QFileInfo(programFolder).isDir())
        throw platform::Failure(QStringLiteral("プログラムフォルダがありません: %1").arg(programFolder));
    const QString folder = QFileInfo(programFolder).absoluteFilePath();

    writeConnectionFileWhenMissing(folder, kMasterConnectionFile, kMasterFile);
    writeConnectionFileWhenMissing(folder, kAttendanceConnectionFile, kAttendanceFile);

    // The databases are opened with the program folder current, as every program opens them, so a
    // relative data source means the same to the set-up as to the programs.
    CurrentFolderGuard keepCurrentFolder;
    const DatabaseLocations locations = ReadDatabaseLocations(folder);
    prepareDatabase(locations.master, QStringLiteral("velmora-setup-master"), DatabaseKind::Master);
    prepareDatabase(locations.attendance, QStringLiteral("velmora-setup-attendance"), DatabaseKind::Attendance);
}

} // namespace common::schema
