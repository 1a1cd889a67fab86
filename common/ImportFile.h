#pragma once
#include "platform/TextFile.h"
#include <QString>
#include <QStringList>

// Import files (students, registrations, subjects) are read whole and checked before anything is written,
// so that a file that cannot be read, or is not text of the expected encoding, changes no table.
namespace common {

struct ImportFile {
    enum class Status {
        Read,          // lines holds every line of the file
        Unreadable,    // the file cannot be opened
        WrongEncoding, // badLine: the first line that is not text of the expected encoding
    };
    Status status = Status::Read;
    int badLine = 0;
    // Every line without its line end (CR LF or LF); a byte-order mark is not part of the first line.
    // A final line end does not start another line.
    QStringList lines;
};

// CP932: a line that does not decode, or holds a NUL character (a UTF-16 file), is the wrong encoding, and so
// is a file whose bytes are UTF-8 with Japanese in them (real CP932 Japanese never is).
// UTF-16LE: an odd number of bytes, a broken surrogate, or a text without a single ASCII character (every
// import line holds digits or commas, which a CP932 file read as UTF-16 never gives) is the wrong encoding.
ImportFile readImportFile(const QString& path, platform::TextEncoding encoding);

// The same checks on bytes already read.
ImportFile decodeImportFile(const QByteArray& bytes, platform::TextEncoding encoding);

// The lines without the empty lines at the end of the file (an editor's trailing blank lines).
QStringList withoutTrailingEmptyLines(QStringList lines);

} // namespace common
