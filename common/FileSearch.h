#pragma once
#include <QString>
#include <QStringList>

namespace common {

// Full paths of every file below root, at any depth, whose lower-cased name matches the lower-cased
// wildcard pattern; a folder's own files before its subfolders'. Links to folders are not followed.
// Throws platform::Failure when root does not exist.
QStringList GetFilesMostDeep(const QString& rootPath, const QString& pattern);

} // namespace common
