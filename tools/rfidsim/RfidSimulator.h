#pragma once
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <array>
#include <functional>

// A reader/writer on 127.0.0.1 that speaks our RFID framing, with zero or one tag in its field, for the tests
// and for trying tagwriter by hand (rfidsim). It runs in a thread of its own, so a client may block on it
// from the calling thread. Faults can be injected: no tag, a failing block, a dropped link, a slow answer,
// and raw bytes in place of an answer.
namespace rfidsim {

class SimulatorServer;

class RfidSimulator {
public:
    static constexpr int kBlocks = 28;

    // port 0: any free port.
    explicit RfidSimulator(quint16 port = 0);
    ~RfidSimulator();
    RfidSimulator(const RfidSimulator&) = delete;
    RfidSimulator& operator=(const RfidSimulator&) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "127.0.0.1:<port>", as the reader setting file holds it.
    QString address() const;

    // The tag: uid as the tag sends it (least significant byte first); its blocks start zeroed.
    void putTag(const QByteArray& uid);
    void takeTag();
    bool hasTag() const;
    QByteArray uid() const;
    QByteArray blockBytes(int block) const;
    void setBlockBytes(int block, const QByteArray& bytes);
    // The characters of a block before its first zero byte.
    QString blockText(int block) const;

    // Faults.
    void failBlock(int block);       // reads and writes of this block get the tag's error answer; -1: none
    void dropLinkOnNextRequest();    // the next request closes the connection without an answer
    void setAnswerDelay(int milliseconds); // every answer waits this long (later requests wait their turn)
    void answerNextWith(const QByteArray& rawBytes); // the next answer is these bytes, as they stand
    // Run in the simulator's thread before each ISO/IEC 15693 request is answered (command code given); may
    // call the methods above, to change the tag in the middle of a sequence of commands.
    void setBeforeAnswer(std::function<void(int isoCommand)> hook);

    // What the reader was asked to do.
    QList<int> signalCodes() const;
    int writeCount() const;
    int connectionCount() const;

private:
    friend class SimulatorServer;
    struct State {
        bool hasTag = false;
        QByteArray uid;
        std::array<QByteArray, kBlocks> blocks;
        int failingBlock = -1;
        bool dropNext = false;
        int delayMs = 0;
        QByteArray rawNext;
        QList<int> signalCodes;
        int writes = 0;
        int connections = 0;
    };

    mutable QMutex m_mutex;
    State m_state;
    std::function<void(int)> m_beforeAnswer;
    QThread m_thread;
    SimulatorServer* m_server = nullptr;
    quint16 m_port = 0;
};

// "E004..." (16 hex digits, most significant byte first, as a UID is written) to the bytes a tag sends.
QByteArray uidFromText(const QString& hex);

} // namespace rfidsim
