#pragma once
#include "platform/FtpClient.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace rollgate {

// Where one reader's touch file lives: its host, the FTP login ("user:password") and its folder
// ("" = the login folder).
struct ReaderAddress {
    QString host;
    QString login;
    QString folder;
};

// What the reader intake needs of a reader. Each call throws platform::Failure (an FtpError for FTP)
// when the step fails or times out.
class ReaderFileService {
public:
    virtual ~ReaderFileService() = default;
    virtual QStringList list(const ReaderAddress& reader) = 0;
    virtual QByteArray download(const ReaderAddress& reader, const QString& name) = 0;
    virtual void remove(const ReaderAddress& reader, const QString& name) = 0;
    // Appends to the file, creating it when missing (puts a fetched file back after a failure).
    virtual void append(const ReaderAddress& reader, const QString& name, const QByteArray& data) = 0;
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

    QStringList list(const ReaderAddress& reader) override;
    QByteArray download(const ReaderAddress& reader, const QString& name) override;
    void remove(const ReaderAddress& reader, const QString& name) override;
    void append(const ReaderAddress& reader, const QString& name, const QByteArray& data) override;

private:
    platform::FtpClient client(const ReaderAddress& reader) const;

    int m_port;
    platform::FtpTimeouts m_timeouts;
};

} // namespace rollgate
