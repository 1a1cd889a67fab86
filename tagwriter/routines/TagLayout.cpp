/*
 * Lays a student number out in the tag's three blocks, checks that it fits, and writes a UID as
 * hexadecimal text.
 */
#include "TagLayout.h"
#include "platform/RfidFrame.h"

namespace tagwriter {

std::array<QString, kNumberBlocks> TagBlocks(const QString& number)
{
    // An 8-character number leaves block 2 as just the two blanks.
    return {number.mid(0, 4), number.mid(4, 4), number.mid(8, 2) + QStringLiteral("  ")};
}

bool FitsOnTag(const QString& number)
{
    if (number.isEmpty() || number.size() > kMaxNumberLength)
        return false;
    for (const QString& block : TagBlocks(number))
        if (!platform::rfidwire::isBlockText(block))
            return false;
    return true;
}

QString UidText(const QByteArray& uid)
{
    QString text;
    // Bytes 01 A2 give "A2 01 ", trailing blank included.
    for (qsizetype i = uid.size() - 1; i >= 0; --i)
        text += QStringLiteral("%1 ").arg(static_cast<quint8>(uid.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

} // namespace tagwriter
