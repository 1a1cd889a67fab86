/*
 * Carries out each reader file step over FTP, opening a new client per call from the reader's
 * host, the service's port and timeouts and the login text, then acting on the reader's folder.
 */
#include "ReaderFileService.h"

namespace rollgate {

platform::FtpClient FtpReaderFileService::client(const ReaderAddress& reader) const
{
    platform::FtpClient ftp(reader.host, m_port, platform::FtpLogin::fromText(reader.login), m_timeouts);
    // Passes the keep-alive on so that each step's waits can repaint the window.
    ftp.setKeepAlive(m_keepAlive);
    return ftp;
}

QList<QByteArray> FtpReaderFileService::list(const ReaderAddress& reader)
{
    return client(reader).listRawNames(reader.folder);
}

QByteArray FtpReaderFileService::download(const ReaderAddress& reader, const QByteArray& name)
{
    return client(reader).download(reader.folder, name);
}

void FtpReaderFileService::remove(const ReaderAddress& reader, const QByteArray& name)
{
    client(reader).remove(reader.folder, name);
}

bool FtpReaderFileService::rename(const ReaderAddress& reader, const QByteArray& from, const QByteArray& to)
{
    return client(reader).rename(reader.folder, from, to);
}

} // namespace rollgate
