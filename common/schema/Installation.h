#pragma once
#include <QString>

namespace common::schema {

// The set-up routine of an installation whose program folder is given: writes netdir.txt and netdirD.txt
// (SQLite files in the installation root) when missing, creates the databases they name when missing,
// every missing table, and the installation data. Running it again changes nothing.
// Throws platform::Failure.
void setupInstallation(const QString& programFolder);

} // namespace common::schema
