#include "FtpTestServer.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <dirent.h>

namespace {

QString faultScript()
{
    // The script ships beside this file in the source tree (__FILE__ may be relative to a compiler cache's
    // base folder, so the build names the folder).
    return QStringLiteral(VELMORA_TEST_SUPPORT_DIR "/ftp_fault_server.py");
}

QString scriptMode(FtpTestServer::Mode mode)
{
    switch (mode) {
    case FtpTestServer::Mode::DropDuringRetr:
        return QStringLiteral("drop");
    case FtpTestServer::Mode::StallDuringRetr:
        return QStringLiteral("stall");
    case FtpTestServer::Mode::NoRename:
        return QStringLiteral("norename");
    case FtpTestServer::Mode::DeleteWithoutReply:
        return QStringLiteral("dele-no-reply");
    case FtpTestServer::Mode::GoneAfterDelete:
        return QStringLiteral("gone-after-dele");
    default:
        return QStringLiteral("normal");
    }
}

bool portAccepts(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    return socket.waitForConnected(200);
}

} // namespace

int freeLocalPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return 0;
    return probe.serverPort();
}

FtpTestServer::FtpTestServer(Mode mode, const QString& user, const QString& password)
    : m_user(user), m_password(password)
{
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // The server picks its own port and names it as it starts: a port found free here could be taken by
    // another test's connection before the server binds it.
    QStringList arguments;
    if (mode == Mode::Normal) {
        arguments = {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QStringLiteral("0"),
                     QStringLiteral("-u"), m_user, QStringLiteral("-P"), m_password,
                     QStringLiteral("-d"), m_root.path(), QStringLiteral("-w")};
    } else {
        arguments = {faultScript(), QStringLiteral("0"), m_user, m_password, m_root.path(), scriptMode(mode)};
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process.errorString();
        return;
    }
    // Python and pyftpdlib can take seconds to start on a machine busy building and testing in parallel;
    // a server that is up says so at once. Without an event loop only the waits see the process end.
    static const QRegularExpression started(QStringLiteral(R"(starting FTP server on 127\.0\.0\.1:(\d+))"));
    QByteArray output;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const bool more = m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        output += m_process.readAll();
        const QRegularExpressionMatch match = started.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            m_running = portAccepts(m_port);
            if (!m_running)
                m_error = QStringLiteral("the FTP server does not accept on its port: ") + QString::fromUtf8(output);
            return;
        }
        if (!more && m_process.state() == QProcess::NotRunning)
            break;
    }
    m_error = QStringLiteral("the FTP server did not come up: ") + QString::fromUtf8(output);
}

FtpTestServer::~FtpTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void FtpTestServer::putFile(const QString& relativePath, const QByteArray& content) const
{
    const QString path = m_root.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

void FtpTestServer::putRawNamedFile(const QByteArray& name, const QByteArray& content) const
{
    const QByteArray path = QFile::encodeName(m_root.path()) + '/' + name;
    FILE* file = std::fopen(path.constData(), "wb");
    if (!file)
        return;
    std::fwrite(content.constData(), 1, static_cast<size_t>(content.size()), file);
    std::fclose(file);
}

QList<QByteArray> FtpTestServer::rawNames() const
{
    QList<QByteArray> names;
    if (DIR* dir = opendir(QFile::encodeName(m_root.path()).constData())) {
        while (dirent* entry = readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool FtpTestServer::hasFile(const QString& relativePath) const
{
    return QFileInfo::exists(m_root.filePath(relativePath));
}

QByteArray FtpTestServer::fileContent(const QString& relativePath) const
{
    QFile file(m_root.filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

SilentServer::SilentServer()
{
    // Connections complete in the kernel's backlog; nothing ever reads or writes them.
    m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    m_server.pauseAccepting();
}
