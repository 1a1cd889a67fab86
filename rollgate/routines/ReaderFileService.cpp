#include "ReaderFileService.h"

namespace rollgate {

platform::FtpClient FtpReaderFileService::client(const ReaderAddress& reader) const
{
    platform::FtpClient ftp(reader.host, m_port, platform::FtpLogin::fromText(reader.login), m_timeouts);
    ftp.setKeepAlive(m_keepAlive);
    return ftp;
}

QStringList FtpReaderFileService::list(const ReaderAddress& reader)
{
    return client(reader).listNames(reader.folder);
}

QByteArray FtpReaderFileService::download(const ReaderAddress& reader, const QString& name)
{
    return client(reader).download(reader.folder, name);
}

void FtpReaderFileService::remove(const ReaderAddress& reader, const QString& name)
{
    client(reader).remove(reader.folder, name);
}

void FtpReaderFileService::append(const ReaderAddress& reader, const QString& name, const QByteArray& data)
{
    client(reader).append(reader.folder, name, data);
}

} // namespace rollgate
