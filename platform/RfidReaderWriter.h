#pragma once
#include "Failure.h"
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QTcpSocket;

// Our RFID reader/writer client: a TCP link to the networked reader (port 10777) speaking the framing of
// RfidFrame.h. Every call has a time-out. What the reader sends is checked before anyone sees it: a UID
// must have 8 bytes and a block at most 4 printable characters; anything else is an RfidError.
namespace platform {

// Result codes of the commands.
constexpr int kRfidDone = 0;
constexpr int kRfidNoTag = 1;     // no tag answered
constexpr int kRfidTagError = 2;  // the tag answered with an error (a block it cannot read or write)
constexpr int kRfidRefused = 3;   // the reader could not take the request

constexpr quint16 kRfidPort = 10777;

// Response codes of ResponseRFID's SendCommand.
enum RfidSendCommand {
    kSetActionMode = 7,
    kInventoryResponse = 12,
    kReadSingleBlockResponse = 14,
    kWriteSingleBlockResponse = 15,
    kSimpleRead = 30,
    kSimpleWrite = 31,
    kNak = 39,
};

// One response of the reader, handed to the handler during the call that caused it.
struct RfidResponse {
    QString InputData;     // ReadSingleBlock: the block's text
    QByteArray InputUID;   // Inventory: the UID's 8 bytes in the order the tag sent them
    QByteArray InputBytes; // the tag's whole answer, as received
    int SendCommand = 0;
};

// A call that failed inside the client: the link is missing or broken, the reader is silent, or it sent
// something that is not a valid answer. Carries a number and a text for the user.
class RfidError : public Failure {
public:
    enum Number {
        kNotOpen = 9001,
        kTimeout = 9002,
        kLinkDropped = 9003,
        kBadAnswer = 9004,
        kBadRequest = 9005,
    };
    RfidError(int number, const QString& text) : Failure(text), m_number(number) {}
    int number() const { return m_number; }
    const QString& text() const { return message(); }

private:
    int m_number;
};

class RfidReaderWriter {
public:
    static constexpr int kDefaultTimeoutMs = 3000;

    explicit RfidReaderWriter(int timeoutMs = kDefaultTimeoutMs);
    ~RfidReaderWriter();
    RfidReaderWriter(const RfidReaderWriter&) = delete;
    RfidReaderWriter& operator=(const RfidReaderWriter&) = delete;

    // ResponseRFID.
    void setResponseHandler(std::function<void(const RfidResponse&)> handler) { m_handler = std::move(handler); }
    // The time-out of each call that follows, in milliseconds.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // True when the link is open; false when the reader could not be reached in time.
    bool OpenLink(const QString& address, quint16 port);
    bool isOpen() const;
    // Result codes above; on kRfidDone the response has been handed to the handler.
    int Inventory();
    int ReadSingleBlock(int block);
    // text: at most 4 printable characters, written with zero bytes after it.
    int WriteSingleBlock(int block, const QString& text);
    // The reader's lamp and buzzer: 0 done, 8 no answer from the tag.
    void SignalOutcome(int code);
    void CloseLink();

private:
    // Sends one request and waits for its answer; returns the answer's status and body.
    quint8 exchange(quint8 kind, const QByteArray& body, QByteArray& answer);
    int isoCommand(const QByteArray& request, int sendCommand, int answerSize);
    [[noreturn]] void fail(int number);

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    quint8 m_sequence = 0;
    int m_timeoutMs;
    std::function<void(const RfidResponse&)> m_handler;
};

} // namespace platform
