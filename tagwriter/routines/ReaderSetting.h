#pragma once
#include "common/DatabaseLocations.h"
#include <QString>

// Where the RFID reader/writer is: the file "rfid.txt" in the data folder, beside the databases.
// Its first line holds the reader's IPv4 address, optionally followed by ":" and a port (10777 when none),
// for example "192.168.1.50" or "127.0.0.1:10777" for the simulator.
namespace tagwriter {

using common::kReaderSettingFile;
inline const QString kReaderSettingMissing = QStringLiteral("リーダー設定ファイル rfid.txt がありません");
inline const QString kReaderSettingMalformed =
    QStringLiteral("リーダー設定ファイル rfid.txt のアドレスが正しくありません");

struct ReaderAddress {
    QString host;
    quint16 port = 0;
};

// The address in a setting's text; only a private, link-local or loopback IPv4 address is taken, since the
// reader sits on the school's own network. Throws Failure (kReaderSettingMalformed).
ReaderAddress parseReaderAddress(const QString& content);
// Reads rfid.txt of the folder. Throws Failure with kReaderSettingMissing or kReaderSettingMalformed.
ReaderAddress readReaderAddress(const QString& folder);

} // namespace tagwriter
