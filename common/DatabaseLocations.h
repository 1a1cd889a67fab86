#pragma once
#include "platform/Failure.h"
#include <QString>

namespace common {

struct DatabaseLocations {
    QString master;     // MasterConnectionString
    QString attendance; // AttendanceConnectionString
};

inline const QString kMasterConnectionFile = QStringLiteral("netdir.txt");
inline const QString kAttendanceConnectionFile = QStringLiteral("netdirD.txt");

// The program folder up to, not including, its second "/" ("/A/B/C" -> "/A"); the whole path when it has fewer.
QString installationRoot(const QString& programFolderPath);
// What "***" stands for: the current folder less its last four characters when it ends in "exe",
// otherwise the installation root.
QString starReplacement(const QString& currentFolderPath);
// The first list-input item of a connection file's content (already decoded).
QString firstListItem(const QString& content);
// Reads one connection file (system code page). Throws Failure when it is missing or unreadable.
QString readConnectionFile(const QString& path);

// Makes the program folder current and reads both connection files there with "***" replaced.
DatabaseLocations ReadDatabaseLocations(const QString& programFolderPath);

// The data folder: where the files the school writes or receives are kept beside the databases (the
// program logs, the student photos, the reader/writer's address, the reader lines kept aside), so that
// they are backed up with the databases and outlive a program folder built afresh. It is the folder of
// the master database's file, read from the program folder's connection file as the programs read it; for
// a database on a server, or while that file cannot be read, the folder "***" stands for.
QString dataFolderOf(const QString& programFolderPath);
// The running program's data folder (that of platform::programFolder()).
QString dataFolder();
// The file of that name in the running program's data folder.
QString dataFile(const QString& name);

// Files of the data folder with a fixed name, besides the photos (StudentPhoto.h) and the logs
// ("<program>.log"); the set-up moves them out of a program folder that held them before.
inline const QString kReaderSettingFile = QStringLiteral("rfid.txt");                     // tagwriter's reader
inline const QString kRejectedLinesFileName = QStringLiteral("出席データ_取込不可.txt"); // rollgate
inline const QString kUnsavedLinesPrefix = QStringLiteral("出席データ_未保存_");        // rollgate: + time + ".txt"

} // namespace common
