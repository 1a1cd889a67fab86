#pragma once
#include <QString>
#include <QStringList>

namespace recordcard {

inline const QString kPhotoFolder = QStringLiteral("写真");
inline const QString kMissingPhoto = QStringLiteral("NOIMG.jpg");

// True when the text can stand as a file name inside one folder: not empty, no folder separator, no "..".
// A student number can come from a reader file, so it is checked before it becomes part of a path.
bool isPlainFileName(const QString& name);

// The pictures to try, in order: the student's own "<number>.jpg" (only when the number is a plain file
// name), then NOIMG.jpg, both in 写真 of the program folder.
QStringList photoCandidates(const QString& programFolder, const QString& studentNo);

} // namespace recordcard
