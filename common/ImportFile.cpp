#include "ImportFile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace common {

namespace {

ImportFile wrongEncoding(int line)
{
    ImportFile file;
    file.status = ImportFile::Status::WrongEncoding;
    file.badLine = line;
    return file;
}

// The line number (1-based) of the byte at offset.
int lineOfOffset(const QByteArray& bytes, qsizetype offset)
{
    return static_cast<int>(bytes.left(offset).count('\n')) + 1;
}

std::optional<int> utf8LookingLine(const QByteArray& bytes)
{
    qsizetype firstNonAscii = -1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes.at(i)) >= 0x80) {
            firstNonAscii = i;
            break;
        }
    }
    if (firstNonAscii < 0)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // Japanese in UTF-8 takes three bytes a character; CP932 half-width kana alone can pass for two-byte
    // UTF-8 and must not be refused.
    const bool wide = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x800; });
    if (!wide)
        return std::nullopt;
    return lineOfOffset(bytes, firstNonAscii);
}

} // namespace

ImportFile decodeImportFile(const QByteArray& bytes, platform::TextEncoding encoding)
{
    if (encoding == platform::TextEncoding::Utf16LE) {
        const qsizetype body = bytes.startsWith("\xFF\xFE") ? bytes.size() - 2 : bytes.size();
        if (body % 2 != 0)
            return wrongEncoding(1);
    } else if (const std::optional<int> line = utf8LookingLine(bytes)) {
        return wrongEncoding(*line);
    }

    ImportFile file;
    bool anyAscii = false;
    for (const platform::TextLine& line : platform::decodeLines(bytes, encoding)) {
        if (!line.decoded || line.text.contains(QChar(u'\0')))
            return wrongEncoding(line.number);
        for (const QChar c : line.text)
            if (c.unicode() < 0x80) {
                anyAscii = true;
                break;
            }
        file.lines << line.text;
    }
    // Line ends count as ASCII too: a file of more than one line has them.
    if (encoding == platform::TextEncoding::Utf16LE && !file.lines.isEmpty() && !anyAscii && file.lines.size() < 2)
        return wrongEncoding(1);
    return file;
}

ImportFile readImportFile(const QString& path, platform::TextEncoding encoding)
{
    QFile handle(path);
    if (path.isEmpty() || !handle.open(QIODevice::ReadOnly)) {
        ImportFile file;
        file.status = ImportFile::Status::Unreadable;
        return file;
    }
    return decodeImportFile(handle.readAll(), encoding);
}

QStringList withoutTrailingEmptyLines(QStringList lines)
{
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace common
