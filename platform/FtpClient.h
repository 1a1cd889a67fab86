#pragma once
#include "Failure.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// FTP with the card readers, on libcurl: list a folder, fetch, delete and append to a file. Every step has
// time-outs, so a reader that stops answering ends in an FtpError rather than a hung window.
// The login never goes into a URL, a message or a log.
namespace platform {

struct FtpLogin {
    QString user;
    QString password;
    // "user:password": the user is the text before the first colon, the password all after it.
    static FtpLogin fromText(const QString& userColonPassword);
};

struct FtpTimeouts {
    int connectSeconds = 10;   // TCP connect and the server's greeting
    int responseSeconds = 20;  // each command's reply
    int stallSeconds = 20;     // a transfer that moves no byte for this long is given up
    int totalSeconds = 300;    // the whole of one step, whatever happens
};

class FtpError : public Failure {
public:
    enum class Kind { Connect, Login, NotFound, Timeout, Transfer };
    FtpError(Kind kind, const QString& detail) : Failure(detail), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class FtpClient {
public:
    FtpClient(QString host, int port, FtpLogin login, FtpTimeouts timeouts = {});

    // Called now and then while a step waits, so the caller's window can repaint.
    void setKeepAlive(std::function<void()> keepAlive) { m_keepAlive = std::move(keepAlive); }

    // folder: "" for the login folder, "a/b" below it, "/a/b" from the server's root. Names are UTF-8.
    // The names in the folder (NLST), in the server's order.
    QStringList listNames(const QString& folder);
    QByteArray download(const QString& folder, const QString& name);
    void remove(const QString& folder, const QString& name);
    // Appends to the file (APPE), creating it when missing.
    void append(const QString& folder, const QString& name, const QByteArray& data);

    // The same with names as the server's own bytes: FTP has no agreed encoding of names, and a Japanese
    // reader names its files in CP932. A raw name goes into the URL percent-encoded and into a command as
    // it stands.
    QList<QByteArray> listRawNames(const QString& folder);
    QByteArray download(const QString& folder, const QByteArray& rawName);
    void remove(const QString& folder, const QByteArray& rawName);
    // RNFR/RNTO in the folder. False when the server refuses (no such command, not allowed, no such file);
    // throws FtpError when the reader cannot be reached.
    bool rename(const QString& folder, const QByteArray& rawFrom, const QByteArray& rawTo);

private:
    QByteArray folderUrl(const QString& folder) const;
    QByteArray fileUrl(const QString& folder, const QByteArray& rawName) const;

    QString m_host;
    int m_port;
    FtpLogin m_login;
    FtpTimeouts m_timeouts;
    std::function<void()> m_keepAlive;
};

} // namespace platform
