/*
 * Sends every Qt message of the program through one handler into a per-program log file, or to
 * standard error when that file cannot be written. The constructor first fills the shared LogState
 * under its mutex (the category and the open file) and only then installs writeMessage. The
 * destructor restores the previous handler before it closes the file. programLog answers the
 * per-program category while a log is open, and the suite's category otherwise.
 */
#include "ProgramLog.h"
#include "DatabaseLocations.h"
#include "platform/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <cstdio>
#include <map>
#include <memory>

namespace common {

namespace {

const QByteArray kSuiteCategory = QByteArrayLiteral("velmora");

// Every category made stays: a category keeps a pointer to its name, and a message may be under way.
const QLoggingCategory& categoryNamed(const QByteArray& name)
{
    static QMutex mutex;
    static std::map<QByteArray, std::unique_ptr<QLoggingCategory>> categories;
    const QMutexLocker lock(&mutex);
    auto found = categories.find(name);
    if (found == categories.end())
        found = categories.emplace(name, nullptr).first;
    if (!found->second)
        found->second = std::make_unique<QLoggingCategory>(found->first.constData());
    return *found->second;
}

struct LogState {
    QMutex mutex;
    QFile file;
    const QLoggingCategory* category = nullptr;
    QtMessageHandler previous = nullptr;
};

LogState& logState()
{
    static LogState state;
    return state;
}

const char* kindOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "message";
}

void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A reason of several lines stays one entry: its further lines are indented.
    QString text = maskSecrets(message);
    text.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    const QString line = QStringLiteral("%1 %2 %3: %4\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                                  QLatin1String(kindOf(type)),
                                  QLatin1String(context.category ? context.category : "default"), text);
    LogState& state = logState();
    const QMutexLocker lock(&state.mutex);
    // A failed write or flush sends this one line to standard error instead; the file stays open
    // for the next message.
    if (state.file.isOpen() && state.file.write(line.toUtf8()) >= 0 && state.file.flush())
        return;
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

const QLoggingCategory& programLog()
{
    const LogState& state = logState();
    return state.category ? *state.category : categoryNamed(kSuiteCategory);
}

ProgramLog::ProgramLog(const QString& program, const QString& folder)
    : m_path(QDir(folder.isEmpty() ? dataFolder() : folder).filePath(program + QStringLiteral(".log")))
{
    LogState& state = logState();
    {
        const QMutexLocker lock(&state.mutex);
        // The category is set before the handler is installed, so the first message already
        // carries the program's category. The map keeps the category alive after the destructor
        // clears this pointer.
        state.category = &categoryNamed(kSuiteCategory + '.' + program.toLatin1());
        state.file.setFileName(m_path);
        // Append keeps the lines of earlier runs; Text turns each written newline into the
        // platform's line end.
        m_toFile = state.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    state.previous = qInstallMessageHandler(writeMessage);
    // Issued after the handler is installed, so this warning itself passes through writeMessage
    // and reaches standard error.
    if (!m_toFile)
        qCWarning(programLog()).noquote() << QStringLiteral("cannot write the log %1 (%2); messages go here instead")
                                                 .arg(QDir::toNativeSeparators(m_path), state.file.errorString());
}

ProgramLog::~ProgramLog()
{
    LogState& state = logState();
    qInstallMessageHandler(state.previous);
    const QMutexLocker lock(&state.mutex);
    state.file.close();
    state.category = nullptr;
    state.previous = nullptr;
}

QString maskSecrets(const QString& text)
{
    // Masks everything after "password=" or "pwd=" (any case, and any word ending in password) up
    // to ";" or the line end: "Pwd=abc;X=1" becomes "Pwd=***;X=1".
    static const QRegularExpression password(QStringLiteral(R"(\b((?:\w*password|pwd)\s*=\s*)[^;\n]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression login(QStringLiteral(R"((://[^/\s:@]*):[^@\s/]*@)"));
    QString masked = text;
    masked.replace(password, QStringLiteral("\\1***"));
    masked.replace(login, QStringLiteral("\\1:***@"));
    return masked;
}

void logFailure(const QString& reason)
{
    qCWarning(programLog()).noquote() << reason;
}

void reportFailure(const QString& reason, const QString& title)
{
    reportFailureAs(reason, reason, title);
}

void reportFailureAs(const QString& shown, const QString& reason, const QString& title)
{
    logFailure(reason);
    platform::showMessage(shown, title);
}

} // namespace common
