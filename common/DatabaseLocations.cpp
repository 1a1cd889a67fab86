/*
 * Finds the two database connection strings in the connection files of the program folder, and the
 * data folder beside the master database. Each file's first list item is read after decoding from
 * CP932, and "***" in it is replaced by a folder taken from the program's path.
 * ReadDatabaseLocations makes the program folder current before reading. dataFolderOf reaches the
 * same folder without changing the current one, and falls back to the "***" folder when the
 * connection file gives no database file.
 */
#include "DatabaseLocations.h"
#include "ProgramLog.h"
#include "platform/Database.h"
#include "platform/ProgramStarter.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace common {

QString installationRoot(const QString& programFolderPath)
{
    // Up to, not including, the second separator: "/A/B/C" -> "/A"; fewer than two: the whole path.
    const qsizetype first = programFolderPath.indexOf(QLatin1Char('/'));
    if (first < 0)
        return programFolderPath;
    const qsizetype second = programFolderPath.indexOf(QLatin1Char('/'), first + 1);
    if (second < 0)
        return programFolderPath;
    return programFolderPath.left(second);
}

QString starReplacement(const QString& currentFolderPath)
{
    if (currentFolderPath.endsWith(QLatin1String("exe")))
        return currentFolderPath.left(currentFolderPath.size() - 4);
    return installationRoot(currentFolderPath);
}

QString firstListItem(const QString& content)
{
    qsizetype pos = 0;
    while (pos < content.size() && (content.at(pos) == QLatin1Char(' ') || content.at(pos) == QLatin1Char('\t')))
        ++pos;
    // A quoted item keeps its commas and ends at the next quote, or runs to the end of the content
    // when no quote closes it: "a,b",c gives a,b.
    if (pos < content.size() && content.at(pos) == QLatin1Char('"')) {
        const qsizetype close = content.indexOf(QLatin1Char('"'), pos + 1);
        return close < 0 ? content.mid(pos + 1) : content.mid(pos + 1, close - pos - 1);
    }
    qsizetype end = pos;
    // An unquoted item ends at a comma or a line end, and trailing whitespace is dropped: " x ,y"
    // gives x.
    while (end < content.size() && content.at(end) != QLatin1Char(',') && content.at(end) != QLatin1Char('\r')
           && content.at(end) != QLatin1Char('\n'))
        ++end;
    QString value = content.mid(pos, end - pos);
    while (!value.isEmpty() && value.back().isSpace())
        value.chop(1);
    return value;
}

QString readConnectionFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // A missing file is reported before any read is tried.
    if (!QFileInfo(path).isFile())
        throw platform::Failure(QStringLiteral("接続ファイル %1 がありません").arg(name));
    QByteArray bytes;
    try {
        bytes = platform::readFileBytes(path);
    } catch (const platform::Failure& failure) {
        // The platform's message goes only to the log; the user is shown the file name.
        logFailure(failure.message());
        throw platform::Failure(QStringLiteral("接続ファイル %1 を読めません").arg(name));
    }
    const auto text = platform::decodeCp932(bytes);
    if (!text)
        throw platform::Failure(QStringLiteral("接続ファイル %1 を読めません").arg(name));
    const QString value = firstListItem(*text);
    // An empty first item counts as no connection target.
    if (value.isEmpty())
        throw platform::Failure(QStringLiteral("接続ファイル %1 に接続先がありません").arg(name));
    return value;
}

namespace {

// One connection file of the folder (an absolute path, as the current folder gives it) with "***" replaced.
QString connectionIn(const QString& folder, const QString& fileName)
{
    QString connection = readConnectionFile(folder + QLatin1Char('/') + fileName);
    connection.replace(QStringLiteral("***"), starReplacement(folder));
    return connection;
}

} // namespace

DatabaseLocations ReadDatabaseLocations(const QString& programFolderPath)
{
    QDir::setCurrent(programFolderPath);
    // The current folder is read back after being set, so "***" is replaced from its absolute
    // form.
    const QString current = QDir::currentPath();
    return {connectionIn(current, kMasterConnectionFile), connectionIn(current, kAttendanceConnectionFile)};
}

QString dataFolderOf(const QString& programFolderPath)
{
    // The path the current folder would give, without making it current.
    const QFileInfo info(programFolderPath);
    // For an existing folder the canonical path resolves links as the current folder would; a
    // missing one is only made absolute and cleaned.
    const QString folder = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    QString databaseFile;
    try {
        // A Failure from reading or parsing leaves databaseFile empty, which the fallback below
        // handles.
        databaseFile = platform::databaseFileOf(platform::parseConnectionString(connectionIn(folder, kMasterConnectionFile)));
    } catch (const platform::Failure&) {
        // No file to go by: the place "***" gives the databases.
    }
    if (databaseFile.isEmpty())
        return starReplacement(folder);
    // A relative data source is opened from the program folder.
    return QDir::cleanPath(QFileInfo(QDir(folder), databaseFile).absolutePath());
}

// Each call reads the master's connection file again.
QString dataFolder() { return dataFolderOf(platform::programFolder()); }

// The name is joined to the data folder worked out afresh on each call.
QString dataFile(const QString& name) { return QDir(dataFolder()).filePath(name); }

} // namespace common
