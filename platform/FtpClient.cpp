/*
 * Talks FTP to the card readers through libcurl, with a fresh easy handle for each public call.
 * Each call builds a Step that sets the login and every time-out, adds its own options (a byte
 * sink for listing and fetching, a source for appending, quote commands for delete and rename) and
 * performs against a URL from folderUrl or fileUrl. Names are checked before they reach a URL or a
 * command line, and path segments are percent-encoded. libcurl's result codes are sorted into
 * FtpError kinds. An exception from the caller's keep-alive is held while libcurl runs and thrown
 * again once perform returns.
 */
#include "FtpClient.h"
#include <curl/curl.h>
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// A fetched reader file is a few thousand lines; anything this large is not one.
constexpr qsizetype kMaxDownloadBytes = 64 * 1024 * 1024;

void initCurlOnce()
{
    // call_once runs libcurl's global set-up once per process, even when clients are built on
    // several threads; each FtpClient constructor calls this before it makes any handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool isPlainHost(const QString& host)
{
    // Only ASCII letters, digits, dots and hyphens pass, so nothing like '@', ':' or '/' can
    // change what the URL points at: "reader-1.local" passes, "user@host" and "" fail.
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (QChar c : host) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                        || c == u'.' || c == u'-';
        if (!ok)
            return false;
    }
    return true;
}

// A name goes raw into an FTP command line: it must not carry a line break (that would be a second command).
void checkName(const QByteArray& name, bool isFileName)
{
    // Folder names may hold slashes because folderUrl splits them into segments; a file name is
    // one segment and one command argument, so it must be non-empty and slash-free.
    if (name.contains('\r') || name.contains('\n') || name.contains('\0')
        || (isFileName && (name.isEmpty() || name.contains('/'))))
        throw FtpError(FtpError::Kind::NotFound, QStringLiteral("FTP: unusable name"));
}

QByteArray escapeSegment(CURL* handle, const QByteArray& raw)
{
    // Percent-encodes every byte outside the URL-safe set, so "a b" becomes "a%20b" and CP932
    // bytes travel as they are.
    char* escaped = curl_easy_escape(handle, raw.constData(), static_cast<int>(raw.size()));
    QByteArray out(escaped);
    curl_free(escaped);
    return out;
}

FtpError::Kind kindOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_URL_MALFORMAT:
        return FtpError::Kind::Connect;
    case CURLE_LOGIN_DENIED:
        return FtpError::Kind::Login;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    // A DELE, RNFR or RNTO the server refuses ends in CURLE_QUOTE_ERROR; rename relies on it
    // landing in NotFound.
    case CURLE_QUOTE_ERROR:
        return FtpError::Kind::NotFound;
    case CURLE_OPERATION_TIMEDOUT:
        return FtpError::Kind::Timeout;
    default:
        return FtpError::Kind::Transfer;
    }
}

struct Sink {
    QByteArray data;
    bool tooLarge = false;
};

size_t writeToSink(char* ptr, size_t size, size_t count, void* userdata)
{
    auto* sink = static_cast<Sink*>(userdata);
    const size_t bytes = size * count;
    // Example: with 64 MiB minus 10 bytes already held, a 16 KiB chunk sets tooLarge and returns
    // 0. Any count other than bytes makes libcurl stop with an error, and download reads the flag
    // to tell the user why.
    if (sink->data.size() + static_cast<qsizetype>(bytes) > kMaxDownloadBytes) {
        sink->tooLarge = true;
        return 0; // aborts the transfer
    }
    sink->data.append(ptr, static_cast<qsizetype>(bytes));
    return bytes;
}

struct Source {
    const QByteArray* data;
    qsizetype position = 0;
};

size_t readFromSource(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* source = static_cast<Source*>(userdata);
    // Returns 0 once every byte has gone, which libcurl takes as the end of the upload.
    const qsizetype left = source->data->size() - source->position;
    const qsizetype n = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    memcpy(buffer, source->data->constData() + source->position, static_cast<size_t>(n));
    source->position += n;
    return static_cast<size_t>(n);
}

// The keep-alive of one step, and what it threw: an exception must not cross libcurl, so the step is given
// up and the exception thrown again once libcurl has returned, with its own reason.
struct KeepAliveCall {
    std::function<void()>* keepAlive;
    std::exception_ptr thrown;
};

int keepAliveCallback(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* call = static_cast<KeepAliveCall*>(userdata);
    try {
        // An empty keep-alive is skipped; a non-zero return makes libcurl abort the step.
        if (*call->keepAlive)
            (*call->keepAlive)();
    } catch (...) {
        call->thrown = std::current_exception();
        return 1;
    }
    return 0;
}

// One libcurl handle for one step, with the login and every time-out set.
class Step {
public:
    Step(const FtpLogin& login, const FtpTimeouts& timeouts, std::function<void()>* keepAlive)
        : m_handle(curl_easy_init()), m_keepAlive{keepAlive, nullptr}
    {
        if (!m_handle)
            throw FtpError(FtpError::Kind::Transfer, QStringLiteral("FTP: libcurl could not start"));
        m_user = login.user.toUtf8();
        m_password = login.password.toUtf8();
        CURL* h = m_handle.get();
        curl_easy_setopt(h, CURLOPT_USERNAME, m_user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, m_password.constData());
        // No signals, so the time-outs work off the main thread too. A speed limit of 1 byte per
        // second over stallSeconds gives up a transfer that moves nothing for that long.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeouts.connectSeconds));
        curl_easy_setopt(h, CURLOPT_FTP_RESPONSE_TIMEOUT, static_cast<long>(timeouts.responseSeconds));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.stallSeconds));
        curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeouts.totalSeconds));
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_error);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, keepAliveCallback);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &m_keepAlive);
        // The transfer-info callback is called only while progress reporting is on, so this line
        // keeps the keep-alive running.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        // Cleared so that perform adds libcurl's detail only when libcurl actually wrote one.
        m_error[0] = '\0';
    }

    CURL* handle() const { return m_handle.get(); }

    void perform(const QByteArray& url, const char* what)
    {
        m_url = url;
        curl_easy_setopt(m_handle.get(), CURLOPT_URL, m_url.constData());
        const CURLcode code = curl_easy_perform(m_handle.get());
        // Checked before the result code: the abort caused by the callback would otherwise surface
        // as a plain Transfer error instead of the caller's own exception. exchange clears it for
        // a later step.
        if (m_keepAlive.thrown)
            std::rethrow_exception(std::exchange(m_keepAlive.thrown, nullptr));
        if (code == CURLE_OK)
            return;
        // The URL holds no login, but name only the step and libcurl's reason.
        QString detail = QStringLiteral("FTP %1: %2").arg(QString::fromLatin1(what),
                                                          QString::fromUtf8(curl_easy_strerror(code)));
        if (m_error[0] != '\0')
            detail += QStringLiteral(" (%1)").arg(QString::fromUtf8(m_error));
        throw FtpError(kindOf(code), detail);
    }

private:
    std::unique_ptr<CURL, EasyDeleter> m_handle;
    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_url;
    KeepAliveCall m_keepAlive;
    char m_error[CURL_ERROR_SIZE];
};

} // namespace

FtpLogin FtpLogin::fromText(const QString& userColonPassword)
{
    // "anon:pa:ss" gives user "anon" and password "pa:ss"; "anon" alone gives an empty password.
    const qsizetype colon = userColonPassword.indexOf(u':');
    if (colon < 0)
        return {userColonPassword, QString()};
    return {userColonPassword.left(colon), userColonPassword.mid(colon + 1)};
}

FtpClient::FtpClient(QString host, int port, FtpLogin login, FtpTimeouts timeouts)
    : m_host(std::move(host)), m_port(port), m_login(std::move(login)), m_timeouts(timeouts)
{
    initCurlOnce();
}

QByteArray FtpClient::folderUrl(const QString& folder) const
{
    if (!isPlainHost(m_host))
        throw FtpError(FtpError::Kind::Connect, QStringLiteral("FTP: the reader address is not a host name"));
    checkName(folder.toUtf8(), false);
    std::unique_ptr<CURL, EasyDeleter> escaper(curl_easy_init());
    QByteArray url = "ftp://" + m_host.toLatin1() + ':' + QByteArray::number(m_port) + '/';
    QString rest = folder;
    rest.replace(u'\\', u'/');
    if (rest.startsWith(u'/'))
        url += "%2F"; // a path from the server's root rather than from the login folder
    for (const QString& segment : rest.split(u'/', Qt::SkipEmptyParts))
        url += escapeSegment(escaper.get(), segment.toUtf8()) + '/';
    return url;
}

QByteArray FtpClient::fileUrl(const QString& folder, const QByteArray& rawName) const
{
    checkName(rawName, true);
    std::unique_ptr<CURL, EasyDeleter> escaper(curl_easy_init());
    return folderUrl(folder) + escapeSegment(escaper.get(), rawName);
}

QStringList FtpClient::listNames(const QString& folder)
{
    QStringList names;
    for (const QByteArray& raw : listRawNames(folder))
        names << QString::fromUtf8(raw);
    return names;
}

QList<QByteArray> FtpClient::listRawNames(const QString& folder)
{
    Step step(m_login, m_timeouts, &m_keepAlive);
    Sink sink;
    // DIRLISTONLY asks for bare names (NLST) rather than a long listing; the bytes stay raw, so a
    // CP932 name comes back unchanged.
    curl_easy_setopt(step.handle(), CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(step.handle(), CURLOPT_WRITEFUNCTION, writeToSink);
    curl_easy_setopt(step.handle(), CURLOPT_WRITEDATA, &sink);
    step.perform(folderUrl(folder), "list");
    QList<QByteArray> names;
    // Example: "/data/in/A.csv\r" becomes "A.csv". The empty piece after a final line feed is
    // dropped.
    for (QByteArray line : sink.data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Some servers answer NLST with paths; the name is what follows the last slash. A slash byte is a
        // slash in CP932 as in UTF-8 (never the second byte of a character).
        const qsizetype slash = line.lastIndexOf('/');
        if (slash >= 0)
            line = line.mid(slash + 1);
        if (!line.isEmpty())
            names << line;
    }
    return names;
}

QByteArray FtpClient::download(const QString& folder, const QString& name)
{
    return download(folder, name.toUtf8());
}

QByteArray FtpClient::download(const QString& folder, const QByteArray& rawName)
{
    Step step(m_login, m_timeouts, &m_keepAlive);
    Sink sink;
    curl_easy_setopt(step.handle(), CURLOPT_WRITEFUNCTION, writeToSink);
    curl_easy_setopt(step.handle(), CURLOPT_WRITEDATA, &sink);
    const QByteArray url = fileUrl(folder, rawName);
    try {
        step.perform(url, "download");
    } catch (const FtpError&) {
        if (sink.tooLarge)
            throw FtpError(FtpError::Kind::Transfer, QStringLiteral("FTP download: the file is too large"));
        throw;
    }
    return sink.data;
}

void FtpClient::remove(const QString& folder, const QString& name)
{
    remove(folder, name.toUtf8());
}

void FtpClient::remove(const QString& folder, const QByteArray& rawName)
{
    // Checked first because the name goes unencoded into the DELE line.
    checkName(rawName, true);
    Step step(m_login, m_timeouts, &m_keepAlive);
    std::unique_ptr<curl_slist, ListDeleter> commands(curl_slist_append(nullptr, ("DELE " + rawName).constData()));
    // NOBODY transfers nothing, so the step is just reaching the folder and then sending DELE.
    curl_easy_setopt(step.handle(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(step.handle(), CURLOPT_POSTQUOTE, commands.get());
    step.perform(folderUrl(folder), "delete");
}

bool FtpClient::rename(const QString& folder, const QByteArray& rawFrom, const QByteArray& rawTo)
{
    checkName(rawFrom, true);
    checkName(rawTo, true);
    Step step(m_login, m_timeouts, &m_keepAlive);
    // Both commands go in one list, in this order, so RNTO follows its RNFR on the same
    // connection.
    curl_slist* list = curl_slist_append(nullptr, ("RNFR " + rawFrom).constData());
    list = curl_slist_append(list, ("RNTO " + rawTo).constData());
    std::unique_ptr<curl_slist, ListDeleter> commands(list);
    curl_easy_setopt(step.handle(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(step.handle(), CURLOPT_POSTQUOTE, commands.get());
    try {
        step.perform(folderUrl(folder), "rename");
    } catch (const FtpError& error) {
        // A refused command is an answer; a reader that went away is not.
        if (error.kind() == FtpError::Kind::NotFound)
            return false;
        throw;
    }
    return true;
}

void FtpClient::append(const QString& folder, const QString& name, const QByteArray& data)
{
    Step step(m_login, m_timeouts, &m_keepAlive);
    Source source{&data};
    // UPLOAD together with APPEND sends APPE. The size is taken from the same data that
    // readFromSource walks through.
    curl_easy_setopt(step.handle(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(step.handle(), CURLOPT_APPEND, 1L);
    curl_easy_setopt(step.handle(), CURLOPT_READFUNCTION, readFromSource);
    curl_easy_setopt(step.handle(), CURLOPT_READDATA, &source);
    curl_easy_setopt(step.handle(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    step.perform(fileUrl(folder, name.toUtf8()), "append");
}

} // namespace platform
