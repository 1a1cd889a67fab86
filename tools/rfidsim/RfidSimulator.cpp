#include "RfidSimulator.h"
#include "platform/RfidFrame.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace rfidsim {

namespace wire = platform::rfidwire;

namespace {

constexpr quint8 kErrorNotAvailable = 0x10; // ISO/IEC 15693: the block does not exist
constexpr quint8 kErrorReadFailed = 0x0F;   // unknown error
constexpr quint8 kErrorNotWritten = 0x13;   // the block was not programmed

// The error body is the error response flag byte followed by the given code.
QByteArray tagError(quint8 code)
{
    QByteArray answer(1, static_cast<char>(wire::kIsoResponseError));
    answer.append(static_cast<char>(code));
    return answer;
}

} // namespace

// Lives in the simulator's thread: accepts connections and answers their frames one at a time.
class SimulatorServer : public QObject {
    Q_OBJECT
public:
    explicit SimulatorServer(RfidSimulator& owner) : m_owner(owner) {}

    // Runs in the server's thread from the constructor. It returns 0 when listening fails and
    // otherwise the bound port, which is the port actually chosen when port 0 was asked for.
    quint16 listen(quint16 port)
    {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, port))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, &SimulatorServer::accept);
        return m_server->serverPort();
    }

    // Runs in the server's thread from the destructor; aborting each socket and deleting the
    // server stops any further answers before the thread quits.
    void shutdown()
    {
        for (auto& connection : m_connections)
            connection->socket->abort();
        m_connections.clear();
        delete m_server;
        m_server = nullptr;
    }

private:
    // Shared with the signal lambdas and timers, so a connection outlives its removal from
    // m_connections until they release it; busy is true while a delayed answer is pending.
    struct Connection {
        // QPointer turns null once the socket is deleted, which answerWaiting and the timer both
        // check.
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool busy = false;
    };

    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            auto connection = std::make_shared<Connection>();
            connection->socket = socket;
            socket->setParent(this);
            m_connections.push_back(connection);
            {
                QMutexLocker lock(&m_owner.m_mutex);
                // Counts every accepted connection; forget never decreases it.
                ++m_owner.m_state.connections;
            }
            connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
                // Bytes accumulate because one frame may arrive split across reads, or several
                // frames may arrive in one read.
                connection->buffer.append(connection->socket->readAll());
                answerWaiting(connection);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, connection] { forget(connection); });
        }
    }

    void forget(const std::shared_ptr<Connection>& connection)
    {
        m_connections.removeAll(connection);
        // The socket may already be gone, leaving the QPointer null.
        if (connection->socket)
            connection->socket->deleteLater();
    }

    void answerWaiting(const std::shared_ptr<Connection>& connection)
    {
        // Loops over every complete frame in the buffer and stops while a delayed answer is
        // pending; the timer resumes the loop.
        while (!connection->busy && connection->socket) {
            wire::Frame request;
            const wire::DecodeResult result = wire::takeFrame(connection->buffer, request);
            if (result == wire::DecodeResult::NeedMore)
                return;
            // A broken frame ends the connection instead of skipping ahead.
            if (result == wire::DecodeResult::Broken) {
                connection->socket->abort();
                return;
            }
            std::function<void(int)> hook;
            {
                QMutexLocker lock(&m_owner.m_mutex);
                // The hook is copied under the lock and called without it, so it may call the
                // simulator's locking methods, for example takeTag, and so change this very
                // answer.
                hook = m_owner.m_beforeAnswer;
            }
            if (hook && request.kindOrStatus == wire::kKindIso15693 && request.body.size() >= 2)
                hook(static_cast<quint8>(request.body.at(1)));

            QByteArray bytes;
            int delay = 0;
            {
                QMutexLocker lock(&m_owner.m_mutex);
                RfidSimulator::State& state = m_owner.m_state;
                // dropNext is one-shot: it is cleared here, and the link is aborted without an
                // answer.
                if (state.dropNext) {
                    state.dropNext = false;
                    lock.unlock();
                    connection->socket->abort();
                    return;
                }
                // A raw answer replaces exactly one encoded reply, byte for byte.
                if (!state.rawNext.isNull()) {
                    bytes = state.rawNext;
                    state.rawNext = QByteArray();
                } else {
                    // answer may change State (blocks, writes, signal codes), so it runs under the
                    // lock.
                    bytes = wire::encodeFrame(answer(state, request));
                }
                // The delay is read once per request, so a change takes effect from the next
                // request.
                delay = state.delayMs;
            }
            if (delay <= 0) {
                connection->socket->write(bytes);
                continue;
            }
            // busy holds back the next frame so that a later request is not answered before this
            // delayed one.
            connection->busy = true;
            QTimer::singleShot(delay, this, [this, connection, bytes] {
                connection->busy = false;
                // The connection may have closed during the delay.
                if (!connection->socket)
                    return;
                connection->socket->write(bytes);
                answerWaiting(connection);
            });
        }
    }

    static wire::Frame answer(RfidSimulator::State& state, const wire::Frame& request)
    {
        // The reply keeps the request's sequence number; its status starts as answered with an
        // empty body.
        wire::Frame reply{request.sequence, wire::kStatusAnswered, {}};
        // A signal frame with a one-byte body only records the code; for example, body 0x05
        // appends 5 to signalCodes.
        if (request.kindOrStatus == wire::kKindSignal && request.body.size() == 1) {
            state.signalCodes << static_cast<quint8>(request.body.at(0));
            return reply;
        }
        const QByteArray& iso = request.body;
        if (request.kindOrStatus != wire::kKindIso15693 || iso.size() < 2) {
            reply.kindOrStatus = wire::kStatusRefused;
            return reply;
        }
        const quint8 command = static_cast<quint8>(iso.at(1));
        const bool read = command == wire::kIsoReadSingleBlock && iso.size() == 3;
        // A read needs flags, command and block number, which is 3 bytes; a write needs those plus
        // one block of data.
        const bool write = command == wire::kIsoWriteSingleBlock && iso.size() == 3 + wire::kBlockSize;
        if (command != wire::kIsoInventory && !read && !write) {
            reply.kindOrStatus = wire::kStatusRefused;
            return reply;
        }
        // Known commands get NoTag when no tag is present, while unknown commands are refused even
        // when a tag is present.
        if (!state.hasTag) {
            reply.kindOrStatus = wire::kStatusNoTag;
            return reply;
        }
        if (command == wire::kIsoInventory) {
            // The inventory body is two zero bytes (flags, DSFID) followed by the UID as stored.
            reply.body = QByteArray(2, '\0') + state.uid; // flags, DSFID, UID
            return reply;
        }
        const int block = static_cast<quint8>(iso.at(2));
        // The block number comes from one byte, and kBlocks or above reports the block as missing.
        // A set failingBlock fails both reads and writes of that block, with a different code for
        // each.
        if (block >= RfidSimulator::kBlocks)
            reply.body = tagError(kErrorNotAvailable);
        else if (block == state.failingBlock)
            reply.body = tagError(read ? kErrorReadFailed : kErrorNotWritten);
        else if (read)
            reply.body = QByteArray(1, '\0') + state.blocks[block];
        else {
            // The data is the rest of the request, exactly kBlockSize bytes because of the size
            // check above.
            state.blocks[block] = iso.mid(3);
            ++state.writes;
            reply.body = QByteArray(1, '\0');
        }
        return reply;
    }

    RfidSimulator& m_owner;
    QTcpServer* m_server = nullptr;
    QList<std::shared_ptr<Connection>> m_connections;
};

RfidSimulator::RfidSimulator(quint16 port)
{
    // Every block starts as kBlockSize zero bytes.
    m_state.blocks.fill(QByteArray(wire::kBlockSize, '\0'));
    m_server = new SimulatorServer(*this);
    m_server->moveToThread(&m_thread);
    m_thread.start();
    // Blocks until listen has run in the worker thread, so m_port is set (0 on failure) before the
    // constructor returns.
    QMetaObject::invokeMethod(m_server, [this, port] { return m_server->listen(port); },
                              Qt::BlockingQueuedConnection, &m_port);
}

RfidSimulator::~RfidSimulator()
{
    // shutdown must run in the server's thread, where its sockets live; blocking ensures no socket
    // is left when the thread quits.
    QMetaObject::invokeMethod(m_server, [this] { m_server->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_server; // its thread has ended: nothing runs in it any more

}

// The address shows port 0 when listening failed.
QString RfidSimulator::address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

void RfidSimulator::putTag(const QByteArray& uid)
{
    QMutexLocker lock(&m_mutex);
    m_state.hasTag = true;
    m_state.uid = uid;
    // Placing a new tag also clears every block to zeros.
    m_state.blocks.fill(QByteArray(wire::kBlockSize, '\0'));
}

void RfidSimulator::takeTag()
{
    QMutexLocker lock(&m_mutex);
    // The UID and blocks are kept; only the answers change to NoTag.
    m_state.hasTag = false;
}

bool RfidSimulator::hasTag() const
{
    QMutexLocker lock(&m_mutex);
    return m_state.hasTag;
}

QByteArray RfidSimulator::uid() const
{
    QMutexLocker lock(&m_mutex);
    return m_state.uid;
}

QByteArray RfidSimulator::blockBytes(int block) const
{
    QMutexLocker lock(&m_mutex);
    return m_state.blocks.at(block);
}

void RfidSimulator::setBlockBytes(int block, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    // The bytes are cut or padded with zeros to kBlockSize; for example, 3 bytes become those 3
    // followed by zeros.
    m_state.blocks.at(block) = bytes.left(wire::kBlockSize).leftJustified(wire::kBlockSize, '\0');
}

QString RfidSimulator::blockText(int block) const
{
    const QByteArray bytes = blockBytes(block);
    const qsizetype end = bytes.indexOf('\0');
    // The text ends at the first zero byte; a block without one gives all its bytes.
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

void RfidSimulator::failBlock(int block)
{
    QMutexLocker lock(&m_mutex);
    // Only one block can fail at a time, and a new call replaces the previous one.
    m_state.failingBlock = block;
}

void RfidSimulator::dropLinkOnNextRequest()
{
    QMutexLocker lock(&m_mutex);
    m_state.dropNext = true;
}

void RfidSimulator::setAnswerDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_state.delayMs = milliseconds;
}

void RfidSimulator::answerNextWith(const QByteArray& rawBytes)
{
    QMutexLocker lock(&m_mutex);
    // A null array would read as no raw answer pending, so it is stored as an empty one, and the
    // next request then gets nothing written back.
    m_state.rawNext = rawBytes.isNull() ? QByteArray("") : rawBytes;
}

void RfidSimulator::setBeforeAnswer(std::function<void(int)> hook)
{
    QMutexLocker lock(&m_mutex);
    // The hook is called on the server thread with the ISO command byte before each ISO 15693
    // answer.
    m_beforeAnswer = std::move(hook);
}

QList<int> RfidSimulator::signalCodes() const
{
    QMutexLocker lock(&m_mutex);
    return m_state.signalCodes;
}

int RfidSimulator::writeCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_state.writes;
}

int RfidSimulator::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_state.connections;
}

QByteArray uidFromText(const QString& hex)
{
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // The bytes are reversed from text order, so "0102" gives 0x02 0x01.
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

} // namespace rfidsim

#include "RfidSimulator.moc"
