#pragma once
#include "Failure.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Text files of the system: the Japanese code page (CP932) or UTF-16LE with a byte-order mark,
// CRLF on write, CRLF or LF on read.
namespace platform {

enum class TextEncoding { Cp932, Utf16LE };

// CP932 through iconv. nullopt when the bytes (or the text) cannot be converted.
std::optional<QString> decodeCp932(const QByteArray& bytes);
std::optional<QByteArray> encodeCp932(const QString& text);

struct TextLine {
    int number = 0;       // 1-based line number in the file
    QString text;         // decoded text without the line end
    bool decoded = true;  // false: the bytes were not valid in the encoding, or a UTF-16 surrogate has no
                          // partner, or strayCarriageReturn (text is empty)
    bool strayCarriageReturn = false; // a CR inside the line: the file's lines end with CR alone, which
                                      // would otherwise read as one line with the CRs in its fields
};

// Splits on LF, drops a trailing CR; a final line without line end counts, an empty last line does not.
std::vector<TextLine> decodeLines(const QByteArray& bytes, TextEncoding encoding);

// Reads a whole file. Throws Failure when it cannot be opened.
QByteArray readFileBytes(const QString& path);
std::vector<TextLine> readTextLines(const QString& path, TextEncoding encoding);

// Encodes the lines with CRLF after each. Throws Failure when a line cannot be encoded.
QByteArray encodeLines(const QStringList& lines, TextEncoding encoding);
// Writes through a temporary file and renames it, so a failure never leaves half a file.
void writeTextFile(const QString& path, const QStringList& lines, TextEncoding encoding);

} // namespace platform
