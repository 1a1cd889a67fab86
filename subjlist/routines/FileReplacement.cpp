/*
 * Replaces a file's contents by writing a hidden temporary file beside it, syncing it to disk,
 * giving it the old file's permissions (or owner read-write and read for everyone else), then
 * renaming it over the path.
 */
#include "FileReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace subjlist {

bool replaceFileContents(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    // The temporary file is created in the target's own folder, so the rename never crosses file
    // systems.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return false;
    // fsync before the rename means the new name never points at unwritten data. On any failed
    // step the temporary file is removed automatically.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return false;
    const bool plainFileThere = target.exists() && target.isFile() && !target.isSymLink();
    const QFileDevice::Permissions permissions =
        plainFileThere ? QFile::permissions(path)
                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!temporary.setPermissions(permissions))
        return false;
    temporary.close();
    // rename(2) swaps the folder entry itself: atomic, and a link at path is replaced rather than followed.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(target.absoluteFilePath()).toStdString()), error);
    if (error)
        return false;
    // Automatic removal is turned off only after a successful rename, because the temporary name
    // no longer exists by then.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace subjlist
