#pragma once
#include <QString>
#include <QStringList>

namespace handroll {

inline const QString kPhotoFolder = QStringLiteral("写真");
inline const QString kMissingPhoto = QStringLiteral("NOIMG.jpg");

// True when the number can stand as a file name in one folder: not empty, no separator, not "." or "..",
// no NUL. The number comes from the work table, which another program may have filled.
bool isPlainFileName(const QString& name);

// The pictures to try in order: 写真/<number>.jpg of the program folder (only for a plain file name),
// then 写真/NOIMG.jpg.
QStringList photoCandidates(const QString& programFolder, const QString& studentNo);

} // namespace handroll
