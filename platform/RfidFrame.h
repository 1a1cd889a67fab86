#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The framing between our RFID reader/writer client and the reader (or its simulator) over TCP.
// One frame:  0x02 | sequence | kind or status | length n (0..64) | n body bytes | check
// where check is the XOR of every byte after the 0x02 up to the last body byte. A request's body is an
// ISO/IEC 15693 request without its CRC (the reader adds the radio CRC), or the one byte of a signal; a
// response echoes the request's sequence and carries the tag's ISO/IEC 15693 answer without CRC.
namespace platform::rfidwire {

constexpr quint8 kStart = 0x02;
constexpr int kMaxBody = 64;
constexpr int kHeaderSize = 4; // start, sequence, kind/status, length
constexpr int kBlockSize = 4;  // bytes in one user block of the tag
constexpr int kUidSize = 8;

// Request kinds.
constexpr quint8 kKindIso15693 = 0x01; // body: an ISO/IEC 15693 request
constexpr quint8 kKindSignal = 0x02;   // body: one outcome code for the reader's lamp and buzzer

// Response statuses.
constexpr quint8 kStatusAnswered = 0x00; // the tag answered (body: its response); a signal was given
constexpr quint8 kStatusNoTag = 0x01;    // no tag answered in the field (empty body)
constexpr quint8 kStatusRefused = 0x02;  // the reader could not take the request (empty body)

// ISO/IEC 15693 commands and flags used here.
constexpr quint8 kIsoInventory = 0x01;
constexpr quint8 kIsoReadSingleBlock = 0x20;
constexpr quint8 kIsoWriteSingleBlock = 0x21;
constexpr quint8 kIsoFlagsInventory = 0x26; // high data rate, inventory, one slot
constexpr quint8 kIsoFlagsAddressless = 0x02; // high data rate, to the one tag in the field
constexpr quint8 kIsoResponseError = 0x01;  // error flag of a tag's response; the error code follows

struct Frame {
    quint8 sequence = 0;
    quint8 kindOrStatus = 0;
    QByteArray body;
};

QByteArray encodeFrame(const Frame& frame);

enum class DecodeResult { Complete, NeedMore, Broken };
// Takes one frame from the front of buffer when it is complete (and removes its bytes). Broken: the bytes
// cannot be a frame (wrong start, body too long, wrong check); the stream cannot be trusted after that.
DecodeResult takeFrame(QByteArray& buffer, Frame& frame);

// ISO/IEC 15693 request bodies.
QByteArray inventoryRequest();
QByteArray readSingleBlockRequest(int block);
QByteArray writeSingleBlockRequest(int block, const QByteArray& data);

// A block's text: at most 4 printable ASCII characters (blank to tilde).
bool isBlockText(const QString& text);
// The 4 bytes written for a block text: its characters, then zero bytes.
QByteArray blockBytes(const QString& text);
// The text of 4 block bytes: the characters before the first zero byte; nullopt when a byte there is not
// printable or a non-zero byte follows a zero byte.
std::optional<QString> blockText(const QByteArray& bytes);

} // namespace platform::rfidwire
