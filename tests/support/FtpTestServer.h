#pragma once
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

// A real FTP server (pyftpdlib) on 127.0.0.1 and a free port, serving a fresh temporary folder, for as long
// as the object lives. Fault modes make it misbehave during a download.
class FtpTestServer {
public:
    enum class Mode {
        Normal,             // a well-behaved server (UTF-8 names)
        RawNames,           // well-behaved, names on the wire are the bytes on disk (a CP932 reader's names)
        DropDuringRetr,     // sends half the file, then closes the connection
        StallDuringRetr,    // sends half the file, then nothing more
        NoRename,           // refuses RNFR, as a reader without rename
        DeleteWithoutReply, // DELE deletes the file, then the connection closes without a reply
        GoneAfterDelete,    // DELE deletes the file and replies, then the server ends
    };

    explicit FtpTestServer(Mode mode = Mode::Normal, const QString& user = QStringLiteral("reader"),
                           const QString& password = QStringLiteral("secret"));
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool isRunning() const { return m_running; }
    // Why it did not start (for the test's failure message).
    QString startError() const { return m_error; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString login() const { return m_user + u':' + m_password; }
    // The folder the login lands in.
    QString root() const { return m_root.path(); }

    // Helpers on the served folder (relative paths below root, "/" separated).
    void putFile(const QString& relativePath, const QByteArray& content) const;
    // A file in the root whose name on disk is exactly these bytes.
    void putRawNamedFile(const QByteArray& name, const QByteArray& content) const;
    // The names in the root as bytes on disk, sorted.
    QList<QByteArray> rawNames() const;
    bool hasFile(const QString& relativePath) const;
    QByteArray fileContent(const QString& relativePath) const;

private:
    QTemporaryDir m_root;
    QProcess m_process;
    QString m_user;
    QString m_password;
    int m_port = 0;
    bool m_running = false;
    QString m_error;
};

// A port that accepts connections and never says a word: an FTP peer that never answers.
class SilentServer {
public:
    SilentServer();
    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// A free TCP port on 127.0.0.1 (nothing listens there right after the call).
int freeLocalPort();
