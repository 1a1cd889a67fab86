#pragma once
#include <QString>
#include <QStringList>

namespace common::schema {

// The set-up routine of an installation whose program folder is given: writes netdir.txt and netdirD.txt
// when missing, creates the databases they name when missing, every missing table, and the installation
// data. It never replaces a database or a row that is there: running it again changes nothing.
//
// The connection files it writes put the database files into dataFolder, or into the installation root
// ("***") when dataFolder is empty. A data folder keeps the school's data out of a build tree, whose
// program folder's installation root is the build folder itself: connection files that still name the
// installation root are then pointed at the data folder, and a database found in the root is copied there
// first (its old file stays where it was). Gives back the databases so copied.
// Throws platform::Failure.
QStringList setupInstallation(const QString& programFolder, const QString& dataFolder = {});

} // namespace common::schema
