#include "StudentPhoto.h"

namespace common {

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QChar(0))
            return false;
    return true;
}

QStringList photoCandidates(const QString& programFolder, const QString& studentNo)
{
    const QString folder = programFolder + QLatin1Char('/') + kPhotoFolder + QLatin1Char('/');
    QStringList candidates;
    if (isPlainFileName(studentNo))
        candidates << folder + studentNo + QStringLiteral(".jpg");
    candidates << folder + kMissingPhoto;
    return candidates;
}

} // namespace common
