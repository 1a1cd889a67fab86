/*
 * Builds and parses the reader frames, the ISO/IEC 15693 request bodies and the block text that
 * RfidFrame.h describes. encodeFrame and takeFrame use the same layout and the same XOR check from
 * checkOf. takeFrame consumes a growing receive buffer and changes it only when a whole valid
 * frame sits at its front. The block helpers convert between up to four printable ASCII characters
 * and the four zero-padded bytes of a tag block.
 */
#include "RfidFrame.h"

#include <initializer_list>

namespace platform::rfidwire {

namespace {

// XOR of the bytes in [from, to). For example, sequence 01, kind 01, length 03 and body 26 01 00
// give 01^01^03^26^01^00 = 0x24.
quint8 checkOf(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    quint8 check = 0;
    for (qsizetype i = from; i < to; ++i)
        check ^= static_cast<quint8>(bytes.at(i));
    return check;
}

bool isPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

QByteArray bytesOf(std::initializer_list<quint8> values)
{
    QByteArray bytes;
    for (quint8 value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

} // namespace

QByteArray encodeFrame(const Frame& frame)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(kStart));
    bytes.append(static_cast<char>(frame.sequence));
    bytes.append(static_cast<char>(frame.kindOrStatus));
    bytes.append(static_cast<char>(frame.body.size()));
    bytes.append(frame.body);
    // The check covers every byte appended so far after the start byte, so it has to be appended
    // last.
    bytes.append(static_cast<char>(checkOf(bytes, 1, bytes.size())));
    return bytes;
}

DecodeResult takeFrame(QByteArray& buffer, Frame& frame)
{
    if (buffer.isEmpty())
        return DecodeResult::NeedMore;
    // The start byte is checked before the header length, so a wrong first byte is Broken as soon
    // as one byte has arrived.
    if (static_cast<quint8>(buffer.at(0)) != kStart)
        return DecodeResult::Broken;
    if (buffer.size() < kHeaderSize)
        return DecodeResult::NeedMore;
    const int length = static_cast<quint8>(buffer.at(3));
    if (length > kMaxBody)
        return DecodeResult::Broken;
    // Four header bytes, the body, then one check byte: a 3-byte body makes an 8-byte frame.
    const qsizetype total = kHeaderSize + length + 1;
    if (buffer.size() < total)
        return DecodeResult::NeedMore;
    if (checkOf(buffer, 1, total - 1) != static_cast<quint8>(buffer.at(total - 1)))
        return DecodeResult::Broken;
    frame.sequence = static_cast<quint8>(buffer.at(1));
    frame.kindOrStatus = static_cast<quint8>(buffer.at(2));
    frame.body = buffer.mid(kHeaderSize, length);
    // Bytes are removed only here, so NeedMore and Broken leave the buffer as it was, and bytes
    // after this frame stay for the next call.
    buffer.remove(0, total);
    return DecodeResult::Complete;
}

QByteArray inventoryRequest()
{
    // The trailing zero is a mask length of zero, so any tag in the field may answer.
    return bytesOf({kIsoFlagsInventory, kIsoInventory, 0x00});
}

QByteArray readSingleBlockRequest(int block)
{
    return bytesOf({kIsoFlagsAddressless, kIsoReadSingleBlock, static_cast<quint8>(block)});
}

QByteArray writeSingleBlockRequest(int block, const QByteArray& data)
{
    QByteArray request = bytesOf({kIsoFlagsAddressless, kIsoWriteSingleBlock, static_cast<quint8>(block)});
    request.append(data);
    return request;
}

bool isBlockText(const QString& text)
{
    if (text.size() > kBlockSize)
        return false;
    for (QChar c : text)
        if (c.unicode() > 0x7F || !isPrintable(static_cast<char>(c.unicode())))
            return false;
    return true;
}

QByteArray blockBytes(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    // For text that passed isBlockText, "AB" becomes 41 42 00 00.
    bytes.append(QByteArray(kBlockSize - bytes.size(), '\0'));
    return bytes;
}

std::optional<QString> blockText(const QByteArray& bytes)
{
    if (bytes.size() != kBlockSize)
        return std::nullopt;
    // The first zero byte ends the text: 41 42 00 00 gives "AB", 00 00 00 00 gives an empty
    // string, and 41 00 42 00 fails the zero-tail loop below.
    qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        end = bytes.size();
    for (qsizetype i = 0; i < end; ++i)
        if (!isPrintable(bytes.at(i)))
            return std::nullopt;
    for (qsizetype i = end; i < bytes.size(); ++i)
        if (bytes.at(i) != '\0')
            return std::nullopt;
    return QString::fromLatin1(bytes.left(end));
}

} // namespace platform::rfidwire
