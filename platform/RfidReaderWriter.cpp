/*
 * A TCP client for the RFID reader. OpenLink connects synchronously. Each command builds an
 * ISO/IEC 15693 body, and exchange sends it in a frame with a fresh sequence number. exchange then
 * blocks on the socket until the matching answer arrives, the time-out runs out or the link drops.
 * isoCommand maps the status onto result codes, checks the tag's answer length, and hands an
 * RfidResponse to the handler before returning. Errors go through fail, which throws RfidError.
 * The socket, the receive buffer holding partial frames, and the sequence counter persist across
 * calls.
 */
#include "RfidReaderWriter.h"
#include "RfidFrame.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace platform {

namespace {

// The default branch covers kBadRequest and any number not listed.
QString errorText(int number)
{
    switch (number) {
    case RfidError::kNotOpen:
        return QStringLiteral("リーダー/ライターとの接続が開いていません");
    case RfidError::kTimeout:
        return QStringLiteral("リーダー/ライターが時間内に応答しませんでした");
    case RfidError::kLinkDropped:
        return QStringLiteral("リーダー/ライターとの接続が切れました");
    case RfidError::kBadAnswer:
        return QStringLiteral("リーダー/ライターの応答が正しくありません");
    default:
        return QStringLiteral("書き込むデータが正しくありません");
    }
}

} // namespace

RfidReaderWriter::RfidReaderWriter(int timeoutMs) : m_timeoutMs(timeoutMs) {}

RfidReaderWriter::~RfidReaderWriter() { CloseLink(); }

bool RfidReaderWriter::OpenLink(const QString& address, quint16 port)
{
    // Closing first drops any earlier socket and its buffered bytes before the new link starts.
    CloseLink();
    m_sequence = 0; // each link numbers its requests from 1
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(QHostAddress(address), port);
    // On failure the socket is destroyed, so isOpen reports false.
    if (!m_socket->waitForConnected(m_timeoutMs)) {
        m_socket.reset();
        return false;
    }
    // Turns off send coalescing so each small frame goes out at once.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
}

bool RfidReaderWriter::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RfidReaderWriter::CloseLink()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
    // The buffer is cleared so bytes left over from an old link can never be parsed as answers on
    // a new one.
    m_buffer.clear();
}

void RfidReaderWriter::fail(int number)
{
    // A link that misbehaved is not used again: the next call finds it closed.
    if (number != RfidError::kBadRequest && number != RfidError::kNotOpen)
        CloseLink();
    // For kBadRequest and kNotOpen nothing was sent, so an open link stays open.
    throw RfidError(number, errorText(number));
}

quint8 RfidReaderWriter::exchange(quint8 kind, const QByteArray& body, QByteArray& answer)
{
    if (!isOpen())
        fail(RfidError::kNotOpen);
    // Cycles 1..255 and skips 0: 0 and 255 both step to 1.
    m_sequence = static_cast<quint8>(m_sequence % 255 + 1);
    m_socket->write(rfidwire::encodeFrame({m_sequence, kind, body}));
    // One deadline covers the write and the whole wait for the answer, so a slow write leaves less
    // time for reading.
    const QDeadlineTimer deadline(m_timeoutMs);
    if (!m_socket->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        fail(m_socket->state() == QAbstractSocket::ConnectedState ? RfidError::kTimeout : RfidError::kLinkDropped);
    for (;;) {
        rfidwire::Frame frame;
        // The buffer is parsed before any wait, so frames already received by an earlier read are
        // handled first.
        switch (rfidwire::takeFrame(m_buffer, frame)) {
        case rfidwire::DecodeResult::Broken:
            // fail never returns, so this case does not fall through.
            fail(RfidError::kBadAnswer);
        case rfidwire::DecodeResult::Complete:
            // An answer to an earlier request that ran out of time arrives late: it is passed over.
            if (frame.sequence != m_sequence)
                continue;
            answer = frame.body;
            return frame.kindOrStatus;
        case rfidwire::DecodeResult::NeedMore:
            break;
        }
        if (deadline.hasExpired())
            fail(RfidError::kTimeout);
        // A false result means either a time-out or a socket error, and the state is examined to
        // tell them apart.
        if (!m_socket->waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            if (m_socket->state() != QAbstractSocket::ConnectedState
                || m_socket->error() == QAbstractSocket::RemoteHostClosedError)
                fail(RfidError::kLinkDropped);
            if (deadline.hasExpired())
                fail(RfidError::kTimeout);
        }
        m_buffer.append(m_socket->readAll());
        // An empty read on a socket that is no longer connected means the peer has gone.
        if (m_buffer.isEmpty() && m_socket->state() != QAbstractSocket::ConnectedState)
            fail(RfidError::kLinkDropped);
    }
}

// answerSize is the exact answer length expected when the tag reports no error.
int RfidReaderWriter::isoCommand(const QByteArray& request, int sendCommand, int answerSize)
{
    QByteArray answer;
    switch (exchange(rfidwire::kKindIso15693, request, answer)) {
    case rfidwire::kStatusAnswered:
        break;
    case rfidwire::kStatusNoTag:
        return kRfidNoTag;
    case rfidwire::kStatusRefused:
        return kRfidRefused;
    default:
        fail(RfidError::kBadAnswer);
    }
    if (answer.isEmpty())
        fail(RfidError::kBadAnswer);
    // The error flag is tested before the length, because an error answer (flags and an error
    // code) is shorter than a normal one.
    if (answer.at(0) & rfidwire::kIsoResponseError)
        return kRfidTagError;
    if (answer.size() != answerSize)
        fail(RfidError::kBadAnswer);

    RfidResponse response;
    response.SendCommand = sendCommand;
    response.InputBytes = answer;
    if (sendCommand == kInventoryResponse) {
        // The inventory answer is 10 bytes: flags, DSFID, then the 8 UID bytes.
        response.InputUID = answer.mid(2, rfidwire::kUidSize); // after the flags and the DSFID
    } else if (sendCommand == kReadSingleBlockResponse) {
        // The read answer is 5 bytes: flags, then the 4 block bytes, which must form valid block
        // text.
        const std::optional<QString> text = rfidwire::blockText(answer.mid(1));
        if (!text)
            fail(RfidError::kBadAnswer);
        response.InputData = *text;
    }
    // The handler runs synchronously inside the command; anything it throws propagates to the
    // caller.
    if (m_handler)
        m_handler(response);
    return kRfidDone;
}

int RfidReaderWriter::Inventory()
{
    return isoCommand(rfidwire::inventoryRequest(), kInventoryResponse, 2 + rfidwire::kUidSize);
}

int RfidReaderWriter::ReadSingleBlock(int block)
{
    // The block number travels as a single byte, hence 0..255.
    if (block < 0 || block > 255)
        fail(RfidError::kBadRequest);
    return isoCommand(rfidwire::readSingleBlockRequest(block), kReadSingleBlockResponse, 1 + rfidwire::kBlockSize);
}

int RfidReaderWriter::WriteSingleBlock(int block, const QString& text)
{
    if (block < 0 || block > 255 || !rfidwire::isBlockText(text))
        fail(RfidError::kBadRequest);
    // A write is answered by the flags byte alone.
    return isoCommand(rfidwire::writeSingleBlockRequest(block, rfidwire::blockBytes(text)), kWriteSingleBlockResponse,
                      1);
}

void RfidReaderWriter::SignalOutcome(int code)
{
    QByteArray answer;
    if (code < 0 || code > 255)
        fail(RfidError::kBadRequest);
    // Any status other than answered, no tag included, is a bad answer and closes the link.
    if (exchange(rfidwire::kKindSignal, QByteArray(1, static_cast<char>(code)), answer) != rfidwire::kStatusAnswered)
        fail(RfidError::kBadAnswer);
}

} // namespace platform
