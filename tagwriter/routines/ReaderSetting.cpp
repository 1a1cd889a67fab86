/*
 * Turns the reader setting into a host and port. readReaderAddress finds and decodes rfid.txt,
 * then parseReaderAddress checks the first line's address and optional port, and onOwnNetwork
 * limits the address to private, loopback and link-local IPv4 ranges. Every refusal is thrown as a
 * Failure carrying one of the two setting messages.
 */
#include "ReaderSetting.h"
#include "common/ProgramLog.h"
#include "platform/Failure.h"
#include "platform/RfidReaderWriter.h"
#include "platform/TextFile.h"

#include <QFileInfo>
#include <QHostAddress>

namespace tagwriter {

namespace {

bool onOwnNetwork(quint32 ip)
{
    const auto in = [ip](quint32 network, int bits) { return (ip >> (32 - bits)) == (network >> (32 - bits)); };
    return in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) // private ranges
           || in(0x7F000000, 8) || in(0xA9FE0000, 16);                   // loopback, link-local
}

} // namespace

ReaderAddress parseReaderAddress(const QString& content)
{
    // Only the first line counts; trimmed() also drops a trailing carriage return.
    const QString line = content.section(QLatin1Char('\n'), 0, 0).trimmed();
    const QStringList parts = line.split(QLatin1Char(':'));
    // A second colon is refused.
    if (parts.size() > 2)
        throw platform::Failure(kReaderSettingMalformed);
    // QHostAddress also takes short forms such as "10.1"; only four dotted parts count here.
    const QString host = parts.at(0).trimmed();
    QHostAddress address;
    if (host.count(QLatin1Char('.')) != 3 || !address.setAddress(host)
        || address.protocol() != QAbstractSocket::IPv4Protocol || !onOwnNetwork(address.toIPv4Address()))
        throw platform::Failure(kReaderSettingMalformed);
    quint16 port = platform::kRfidPort;
    if (parts.size() == 2) {
        bool ok = false;
        const uint value = parts.at(1).trimmed().toUInt(&ok);
        if (!ok || value == 0 || value > 65535)
            throw platform::Failure(kReaderSettingMalformed);
        port = static_cast<quint16>(value);
    }
    return {address.toString(), port};
}

ReaderAddress readReaderAddress(const QString& folder)
{
    const QString path = folder + QLatin1Char('/') + kReaderSettingFile;
    if (!QFileInfo(path).isFile())
        throw platform::Failure(kReaderSettingMissing);
    std::optional<QString> text;
    try {
        text = platform::decodeCp932(platform::readFileBytes(path));
    } catch (const platform::Failure& failure) {
        common::logFailure(failure.message());
        // A file that exists but cannot be read is reported as missing, after its cause is logged.
        throw platform::Failure(kReaderSettingMissing);
    }
    if (!text)
        throw platform::Failure(kReaderSettingMalformed);
    return parseReaderAddress(*text);
}

} // namespace tagwriter
