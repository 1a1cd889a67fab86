/*
 * Builds the paths of student photos under 写真 of the data folder and installs the fallback
 * picture. A student number becomes part of a path only after isPlainFileName accepts it;
 * otherwise photoCandidates offers NOIMG.jpg alone.
 */
#include "StudentPhoto.h"
#include "platform/Failure.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>

namespace common {

bool isPlainFileName(const QString& name)
{
    // ".." anywhere in the name is refused, so "a..b" fails too.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QChar(0))
            return false;
    return true;
}

QStringList photoCandidates(const QString& dataFolder, const QString& studentNo)
{
    const QString folder = dataFolder + QLatin1Char('/') + kPhotoFolder + QLatin1Char('/');
    QStringList candidates;
    if (isPlainFileName(studentNo))
        candidates << folder + studentNo + QStringLiteral(".jpg");
    // NOIMG.jpg always comes last, so the list is never empty.
    candidates << folder + kMissingPhoto;
    return candidates;
}

QString makePhotoFolder(const QString& dataFolder)
{
    const QString photoFolder = QDir(dataFolder).filePath(kPhotoFolder);
    // mkpath also makes any missing parent folders, and it succeeds when the folder already
    // exists.
    if (!QDir().mkpath(photoFolder))
        throw platform::Failure(QStringLiteral("フォルダを作成できません: %1").arg(photoFolder));
    return photoFolder;
}

void installMissingPhoto(const QString& dataFolder)
{
    QFile target(QDir(makePhotoFolder(dataFolder)).filePath(kMissingPhoto));
    if (target.exists())
        return;
    // The picture is read from the program's Qt resources.
    const QByteArray picture = platform::readFileBytes(QStringLiteral(":/installation/NOIMG.jpg"));
    // NewOnly: a picture put there meanwhile is never written over.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly) || target.write(picture) != picture.size()
        || !target.flush())
        throw platform::Failure(QStringLiteral("ファイルを書き込めません: %1").arg(target.fileName()));
}

} // namespace common
