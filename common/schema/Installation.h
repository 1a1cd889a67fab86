#pragma once
#include <QString>
#include <QStringList>

namespace common::schema {

struct SetupResult {
    QStringList copiedDatabases; // copied out of the installation root into the data folder
    QStringList movedFiles;      // moved out of the program folder into the data folder
};

// The set-up routine of an installation whose program folder is given: writes netdir.txt and netdirD.txt
// when missing, creates the databases they name when missing, every missing table, and the installation
// data. It never replaces a database, a row or a file that is there: running it again changes nothing.
//
// The connection files it writes put the database files into dataFolder, or into the installation root
// ("***") when dataFolder is empty. A data folder keeps the school's data out of a build tree, whose
// program folder's installation root is the build folder itself: connection files that still name the
// installation root are then pointed at the data folder, and a database found in the root is copied there
// first (its old file stays where it was).
//
// The files the programs keep in the data folder (common::dataFolderOf) that an older program folder
// still holds (the logs, rfid.txt, the reader lines kept aside, the photos of 写真) are moved there, each
// unless the data folder has one of its name; then 写真/NOIMG.jpg is installed when missing.
// Throws platform::Failure.
SetupResult setupInstallation(const QString& programFolder, const QString& dataFolder = {});

} // namespace common::schema
