#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

// One conversion through glibc iconv; nullopt on any invalid or unconvertible sequence.
std::optional<QByteArray> convert(const char* to, const char* from, const QByteArray& input)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray output;
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                const qsizetype used = out - output.data();
                output.resize(output.size() * 2);
                out = output.data() + used;
                outLeft = static_cast<size_t>(output.size() - used);
                continue;
            }
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    output.resize(out - output.data());
    return output;
}

// The bytes below 0x80 are ASCII in CP932, one character each.
bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The line without its line end, or a line that is not text: a CR left inside it ends no line.
TextLine textLine(int number, QString text)
{
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.contains(QLatin1Char('\r'))) {
        TextLine line{number, QString(), false};
        line.strayCarriageReturn = true;
        return line;
    }
    return {number, text, true};
}

} // namespace

std::optional<QString> decodeCp932(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    // Reader lines are ASCII as a rule: iconv (a descriptor opened per line) is kept for the rest.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    const auto utf8 = convert("UTF-8", "CP932", bytes);
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

std::optional<QByteArray> encodeCp932(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    return convert("CP932", "UTF-8", text.toUtf8());
}

std::vector<TextLine> decodeLines(const QByteArray& bytes, TextEncoding encoding)
{
    std::vector<TextLine> lines;
    if (encoding == TextEncoding::Utf16LE) {
        QByteArray body = bytes;
        if (body.startsWith("\xFF\xFE"))
            body.remove(0, 2);
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        const QString text = decoder.decode(body);
        const bool decoded = !decoder.hasError();
        QStringList parts = text.split(QLatin1Char('\n'));
        if (!parts.isEmpty() && parts.last().isEmpty())
            parts.removeLast();
        int number = 0;
        for (const QString& part : parts) {
            ++number;
            // The decoder passes a surrogate without its partner through; stored, it would become another
            // character.
            if (!decoded || !part.isValidUtf16())
                lines.push_back({number, QString(), false});
            else
                lines.push_back(textLine(number, part));
        }
        return lines;
    }
    QList<QByteArray> parts = bytes.split('\n');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    int number = 0;
    for (const QByteArray& part : parts) {
        ++number;
        // No CP932 character has a CR byte in it: the CRs of the line are those of the text.
        const auto text = decodeCp932(part);
        if (!text)
            lines.push_back({number, QString(), false});
        else
            lines.push_back(textLine(number, *text));
    }
    return lines;
}

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("ファイルを読めません: %1").arg(QFileInfo(path).fileName()));
    return file.readAll();
}

std::vector<TextLine> readTextLines(const QString& path, TextEncoding encoding)
{
    return decodeLines(readFileBytes(path), encoding);
}

QByteArray encodeLines(const QStringList& lines, TextEncoding encoding)
{
    QByteArray out;
    if (encoding == TextEncoding::Utf16LE) {
        out.append("\xFF\xFE", 2);
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        for (const QString& line : lines)
            out.append(encoder.encode(line + QStringLiteral("\r\n")));
        return out;
    }
    for (const QString& line : lines) {
        const auto bytes = encodeCp932(line);
        if (!bytes)
            throw Failure(QStringLiteral("シフトJISに変換できない文字があります: %1").arg(line));
        out.append(*bytes);
        out.append("\r\n");
    }
    return out;
}

void writeTextFile(const QString& path, const QStringList& lines, TextEncoding encoding)
{
    const QByteArray bytes = encodeLines(lines, encoding);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Failure(QStringLiteral("ファイルに書き込めません: %1").arg(QFileInfo(path).fileName()));
}

} // namespace platform
