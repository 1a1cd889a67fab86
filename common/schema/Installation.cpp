#include "Installation.h"

#include "Schema.h"
#include "common/DatabaseLocations.h"
#include "common/StudentPhoto.h"
#include "platform/Database.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace common::schema {

namespace {

const QString kMasterFile = QStringLiteral("ZORODODDB.mdb");
const QString kAttendanceFile = QStringLiteral("ZORODOD_D_DB.mdb");

void writeConnectionFile(const QString& path, const QString& connectionString)
{
    platform::writeTextFile(path, {connectionString}, platform::TextEncoding::Cp932);
}

// A connection file that exists is the installation's own choice (another place, a database server) and is kept,
// unless a data folder is given and the file still names the installation root. Gives back the database
// copied into the data folder, if any.
QString prepareConnectionFile(const QString& folder, const QString& fileName, const QString& databaseFile,
                              const QString& dataFolder)
{
    const QString path = folder + QLatin1Char('/') + fileName;
    const QString wanted = platform::fileConnectionString(dataFolder.isEmpty() ? QStringLiteral("***") : dataFolder, databaseFile);
    if (!QFileInfo::exists(path)) {
        writeConnectionFile(path, wanted);
        return {};
    }
    if (dataFolder.isEmpty() || readConnectionFile(path) != platform::fileConnectionString(QStringLiteral("***"), databaseFile))
        return {};
    const QString old = starReplacement(folder) + QLatin1Char('/') + databaseFile;
    const QString moved = dataFolder + QLatin1Char('/') + databaseFile;
    QString copied;
    if (QFileInfo::exists(old) && !QFileInfo::exists(moved)) {
        if (!QDir().mkpath(dataFolder))
            throw platform::Failure(QStringLiteral("データベースのフォルダを作成できません: %1").arg(dataFolder));
        platform::copyDatabaseFile(old, moved);
        copied = moved;
    }
    writeConnectionFile(path, wanted);
    return copied;
}

// A database file can only be created in a folder that exists.
void makeDatabaseFolder(const QString& connectionString)
{
    const QString file = platform::databaseFileOf(platform::parseConnectionString(connectionString));
    if (file.isEmpty())
        return;
    const QString folder = QFileInfo(file).absolutePath();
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
    makeDatabaseFolder(connectionString);
    ConnectionRelease release(connectionName);
    const QSqlDatabase db = platform::openDatabase(
        connectionString, connectionName, platform::OpenMode::Create,
        kind == DatabaseKind::Master ? platform::DatabaseRole::Master : platform::DatabaseRole::Attendance);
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

// Moves the file into the folder unless the folder has one of its name (the school's own stays, and so
// does the old file). Gives back the new path when it moved.
QString moveUnlessThere(const QString& file, const QString& folder)
{
    const QString target = QDir(folder).filePath(QFileInfo(file).fileName());
    if (QFileInfo::exists(target))
        return {};
    // Across file systems Qt copies the file and removes the old one.
    if (!QFile::rename(file, target))
        throw platform::Failure(QStringLiteral("ファイルをデータフォルダに移せません: %1").arg(file));
    return target;
}

// Before the data folder kept them, the programs wrote and read these files in the program folder.
QStringList moveFromProgramFolder(const QString& programFolder, const QString& dataFolder)
{
    QStringList moved;
    const QDir from(programFolder);
    const QStringList names{QStringLiteral("*.log"), kReaderSettingFile, kRejectedLinesFileName,
                            kUnsavedLinesPrefix + QStringLiteral("*.txt")};
    for (const QFileInfo& file : from.entryInfoList(names, QDir::Files))
        if (const QString target = moveUnlessThere(file.filePath(), dataFolder); !target.isEmpty())
            moved << target;
    const QDir photos(from.filePath(kPhotoFolder));
    if (!photos.exists())
        return moved;
    const QString photoFolder = makePhotoFolder(dataFolder);
    for (const QFileInfo& file : photos.entryInfoList(QDir::Files))
        if (const QString target = moveUnlessThere(file.filePath(), photoFolder); !target.isEmpty())
            moved << target;
    from.rmdir(kPhotoFolder); // only when nothing is left in it
    return moved;
}

} // namespace

SetupResult setupInstallation(const QString& programFolder, const QString& dataFolder)
{
    if (!QFileInfo(programFolder).isDir())
        throw platform::Failure(QStringLiteral("プログラムフォルダがありません: %1").arg(programFolder));
    const QString folder = QFileInfo(programFolder).absoluteFilePath();
    const QString data = dataFolder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());

    SetupResult result;
    for (const auto& [file, database] : {std::pair{kMasterConnectionFile, kMasterFile},
                                         std::pair{kAttendanceConnectionFile, kAttendanceFile}})
        if (const QString moved = prepareConnectionFile(folder, file, database, data); !moved.isEmpty())
            result.copiedDatabases << moved;

    // The databases are opened with the program folder current, as every program opens them, so a
    // relative data source means the same to the set-up as to the programs.
    CurrentFolderGuard keepCurrentFolder;
    const DatabaseLocations locations = ReadDatabaseLocations(folder);
    prepareDatabase(locations.master, QStringLiteral("velmora-setup-master"), DatabaseKind::Master);
    prepareDatabase(locations.attendance, QStringLiteral("velmora-setup-attendance"), DatabaseKind::Attendance);

    const QString files = dataFolderOf(folder);
    if (QFileInfo(files).canonicalFilePath() != QFileInfo(folder).canonicalFilePath())
        result.movedFiles = moveFromProgramFolder(folder, files);
    installMissingPhoto(files);
    return result;
}

} // namespace common::schema
