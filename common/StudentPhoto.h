#pragma once
#include <QString>
#include <QStringList>

// Student photos: 写真/<number>.jpg of the data folder, NOIMG.jpg when there is none.
namespace common {

inline const QString kPhotoFolder = QStringLiteral("写真");
inline const QString kMissingPhoto = QStringLiteral("NOIMG.jpg");

// True when the text can stand as a file name inside one folder: not empty, not ".", no "..", no folder
// separator, drive colon or NUL. A student number can come from a reader file or a work table another
// program filled, so it is checked before it becomes part of a path.
bool isPlainFileName(const QString& name);

// The pictures to try, in order: the student's own "<number>.jpg" (only when the number is a plain file
// name), then NOIMG.jpg, both in 写真 of the given data folder.
QStringList photoCandidates(const QString& dataFolder, const QString& studentNo);

// 写真 of the data folder, made when missing. Throws platform::Failure when it cannot be made.
QString makePhotoFolder(const QString& dataFolder);

// Installs the suite's own NOIMG.jpg (a grey figure) into 写真 of the data folder, making the folder when
// missing; a NOIMG.jpg that is there, the school's own, is kept. Throws platform::Failure.
void installMissingPhoto(const QString& dataFolder);

} // namespace common
