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

} // namespace common
