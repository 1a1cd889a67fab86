#pragma once
#include "platform/TextFile.h"
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <initializer_list>

// Import files as an office writes them (every line ended by CR LF), and the broken ones the imports refuse.
namespace importfiles {

inline QByteArray cp932(const QStringList& lines) { return platform::encodeLines(lines, platform::TextEncoding::Cp932); }

inline QByteArray utf16(const QStringList& lines, bool byteOrderMark = true)
{
    const QByteArray bytes = platform::encodeLines(lines, platform::TextEncoding::Utf16LE);
    return byteOrderMark ? bytes : bytes.mid(2);
}

// UTF-16LE with a byte-order mark, unit by unit: for what no QString encodes (a surrogate without its
// partner) and for line ends other than CR LF.
inline QByteArray utf16Units(std::initializer_list<char16_t> units)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

inline QByteArray utf8(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// The lines with every comma turned into a tab.
inline QStringList tabSeparated(QStringList lines)
{
    for (QString& line : lines)
        line.replace(u',', u'\t');
    return lines;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace importfiles
