#include "ImportFile.h"
#include "schema/Schema.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace common {

namespace {

const QString kNotCp932 = QStringLiteral("文字を読み取れません（シフトJISの文字ではありません）");
const QString kNotUtf16 = QStringLiteral("文字を読み取れません（UTF-16の文字ではありません）");

ImportFile refused(int line, const QString& reason)
{
    ImportFile file;
    file.status = ImportFile::Status::WrongEncoding;
    file.badLine = line;
    file.reason = reason;
    return file;
}

ImportFile wrongEncoding(int line, platform::TextEncoding encoding)
{
    return refused(line, encoding == platform::TextEncoding::Utf16LE ? kNotUtf16 : kNotCp932);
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
    // CP932: the line of the first NUL byte, which only a UTF-16 file gives (an earlier line refused for
    // another reason is named first).
    int nulLine = 0;
    if (encoding == platform::TextEncoding::Utf16LE) {
        const qsizetype body = bytes.startsWith("\xFF\xFE") ? bytes.size() - 2 : bytes.size();
        if (body % 2 != 0)
            return wrongEncoding(1, encoding);
    } else if (const std::optional<int> line = utf8LookingLine(bytes)) {
        return wrongEncoding(*line, encoding);
    } else if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        nulLine = lineOfOffset(bytes, nul);
    }

    ImportFile file;
    bool anyAscii = false;
    for (const platform::TextLine& line : platform::decodeLines(bytes, encoding)) {
        // A UTF-16 file read as CP932 has CRs inside its lines too: its encoding is what is wrong.
        if (line.number == nulLine || (!line.decoded && !line.strayCarriageReturn))
            return wrongEncoding(line.number, encoding);
        if (line.strayCarriageReturn)
            return refused(line.number, kStrayCarriageReturnReason);
        if (line.text.contains(QChar(u'\0')))
            return wrongEncoding(line.number, encoding);
        for (const QChar c : line.text)
            if (c.unicode() < 0x80) {
                anyAscii = true;
                break;
            }
        file.lines << line.text;
    }
    // Line ends count as ASCII too: a file of more than one line has them.
    if (encoding == platform::TextEncoding::Utf16LE && !file.lines.isEmpty() && !anyAscii && file.lines.size() < 2)
        return wrongEncoding(1, encoding);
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

ImportLine ImportLineReader::next()
{
    ImportLine line;
    if (m_file.atEnd())
        return line;
    line.number = ++m_number;
    // readLine keeps one byte of its size for a terminating NUL.
    QByteArray bytes = m_file.readLine(m_maxLineBytes + 1);
    const bool tooLong = !bytes.endsWith('\n') && !m_file.atEnd();
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    // The CR of a CR LF cut off at the limit is no stray one.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    // No CP932 character has a CR byte in it. A file of CR-only lines is one long line, which is named for
    // its CRs rather than its length.
    if (bytes.contains('\r')) {
        line.status = ImportLine::Status::StrayCarriageReturn;
        return line;
    }
    if (tooLong) {
        line.status = ImportLine::Status::TooLong;
        return line;
    }
    const std::optional<QString> text = platform::decodeCp932(bytes);
    if (!text) {
        line.status = ImportLine::Status::WrongEncoding;
        return line;
    }
    line.status = ImportLine::Status::Read;
    line.text = *text;
    return line;
}

QString keyFault(QStringView key, const QString& keyName)
{
    if (key.isEmpty())
        return keyName + QStringLiteral("がありません");
    if (schema::holdsControlCharacter(key))
        return keyName + QStringLiteral("に使えない文字があります");
    if (key.size() > schema::kMaxKeyLength)
        return keyName + QStringLiteral("が長すぎます");
    return {};
}

QString withReason(const QString& refusal, const QString& reason)
{
    return reason.isEmpty() ? refusal : refusal + u'\n' + reason;
}

QStringList withoutTrailingEmptyLines(QStringList lines)
{
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString lineNote(int line)
{
    return QStringLiteral("（%1行目）").arg(line);
}

QString repeatedLineNote(int line, int earlier, const QString& key)
{
    return QStringLiteral("（%1行目: %2行目と同じ%3）").arg(line).arg(earlier).arg(key);
}

} // namespace common
