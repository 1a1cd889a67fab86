#pragma once
#include <QByteArray>
#include <QString>

namespace subjlist {

// Writes the bytes to a temporary file beside path and renames it over path, so a reader of the folder
// sees either the old file or the whole new one. A path that is a link is replaced by a plain file, never
// written through. The permissions of a plain file already there are kept. False when it could not be done;
// the old file is then as it was.
bool replaceFileContents(const QString& path, const QByteArray& bytes);

} // namespace subjlist
