#pragma once
#include "platform/FtpClient.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace rollgate {

// Where one reader's touch file lives: its host, the FTP login ("user:password") and its folder
// ("" = the login folder).
struct ReaderAddress {
    QString host;
    QString login;
    QString folder;
};

// What the reader intake needs of a reader. Names are the reader's own bytes (a Japanese reader names its
// files in CP932). Each call throws platform::Failure (an FtpError for FTP) when the step fails or times out.
class ReaderFileService {
public:
    virtual ~ReaderFileService() = default;
    virtual QList<QByteArray> list(const ReaderAddress& reader) = 0;
    virtual QByteArray download(const ReaderAddress& reader, const QByteArray& name) = 0;
    virtual void remove(const ReaderAddress& reader, const QByteArray& name) = 0;
    // False when the reader refuses the rename (it offers no rename, or the file is gone).
    virtual bool rename(const ReaderAddress& reader, const QByteArray& from, const QByteArray& to) = 0;
    // Called while a step waits, so the window can repaint.
    void setKeepAlive(std::function<void()> keepAlive) { m_keepAlive = std::move(keepAlive); }

protected:
    std::function<void()> m_keepAlive;
};

// The readers' FTP service.
class FtpReaderFileService : public ReaderFileService {
public:
    static constexpr int kFtpPort = 21;
    explicit FtpReaderFileService(int port = kFtpPort, platform::FtpTimeouts timeouts = {})
        : m_port(port), m_timeouts(timeouts) {}

    QList<QByteArray> list(const ReaderAddress& reader) override;
    QByteArray download(const ReaderAddress& reader, const QByteArray& name) override;
    void remove(const ReaderAddress& reader, const QByteArray& name) override;
    bool rename(const ReaderAddress& reader, const QByteArray& from, const QByteArray& to) override;

private:
    platform::FtpClient client(const ReaderAddress& reader) const;

    int m_port;
    platform::FtpTimeouts m_timeouts;
};

} // namespace rollgate
