/*
 * Writes the subject list into every card-reader terminal folder. terminalsRoot reads the root
 * folder from the settings table 期, and GetFilesMostDeep finds the touch files below it.
 * subjectListLines builds the code-name lines once, encoded as CP932, and the loop writes those
 * same bytes into each touch file's folder. A folder is written only when its canonical path lies
 * inside the canonical root, and each folder is counted once, as written or failed. Every early
 * return before the encoding leaves the report's end at NotConfigured; a failed encoding gives
 * Refused.
 */
#include "SubjectListTransfer.h"
#include "common/ProgramLog.h"
#include "FileReplacement.h"
#include "common/FileSearch.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/TextFile.h"
#include "common/schema/Names.h"

#include <QDir>
#include <QFileInfo>

namespace subjlist {

namespace {

// Gives the File column of the first row the query returns, or empty text when 期 has no row; the
// caller treats that like an unset root.
QString terminalsRoot(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT File FROM 期"));
    return query.next() ? platform::fieldText(query, common::col::File) : QString();
}

// Compares canonical paths as text. The root itself counts as inside, and so does any path under
// it. An empty canonical path, which QFileInfo gives for a path that does not exist, is never
// inside.
bool liesInside(const QString& canonicalFolder, const QString& canonicalRoot)
{
    if (canonicalFolder.isEmpty())
        return false;
    if (canonicalFolder == canonicalRoot)
        return true;
    // The trailing slash keeps /data/term2 from counting as inside /data/term; a root already
    // ending in '/' is used as it is.
    const QString prefix = canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonicalFolder.startsWith(prefix);
}

} // namespace

QStringList subjectListLines(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT KMNO, KMNA FROM Subjlist ORDER BY KMNO"));
    QStringList lines;
    while (query.next())
        lines << platform::fieldText(query, common::col::KMNO) + QLatin1Char('-')
                     + platform::fieldText(query, common::col::KMNA);
    return lines;
}

TransferReport TransferSubjectList(const QSqlDatabase& master)
{
    TransferReport report;
    QStringList touchFiles;
    QByteArray contents;
    QString canonicalRoot;
    try {
        const QString root = terminalsRoot(master);
        if (root.isEmpty()) {
            platform::showMessage(kCheckSettingsMessage);
            return report;
        }
        touchFiles = common::GetFilesMostDeep(root, kTouchFileName);
        // The root is canonicalised once, so each folder's check compares resolved paths on both
        // sides.
        canonicalRoot = QFileInfo(root).canonicalFilePath();
    } catch (const platform::Failure& failure) {
        // A root folder that is not there is a settings matter like an empty one.
        common::reportFailureAs(kCheckSettingsMessage, failure.message());
        return report;
    }
    // No touch file below the root means there is no terminal folder: this is told as a settings
    // matter, and the end stays NotConfigured.
    if (touchFiles.isEmpty()) {
        platform::showMessage(kCheckSettingsMessage);
        return report;
    }
    try {
        // One list for every folder, so all terminals get the same subjects.
        contents = platform::encodeLines(subjectListLines(master), platform::TextEncoding::Cp932);
    } catch (const platform::Failure& failure) {
        report.end = TransferEnd::Refused;
        common::reportFailure(failure.message());
        return report;
    }

    for (const QString& touchFile : touchFiles) {
        const QString folder = QFileInfo(touchFile).absolutePath();
        if (report.written.contains(folder) || report.failed.contains(folder))
            continue; // two touch files differing only in case mark one folder
        const bool inside = liesInside(QFileInfo(folder).canonicalFilePath(), canonicalRoot);
        if (inside && replaceFileContents(QDir(folder).filePath(kSubjectListFileName), contents))
            report.written << folder;
        else
            report.failed << folder;
    }

    // Transferred only when every folder was written; otherwise the message lists each failed
    // folder on its own line under kTransferFailedMessage.
    if (report.failed.isEmpty()) {
        report.end = TransferEnd::Transferred;
        platform::showMessage(kTransferredMessage);
    } else {
        report.end = TransferEnd::SomeFailed;
        platform::showMessage(kTransferFailedMessage + QLatin1Char('\n') + report.failed.join(QLatin1Char('\n')));
    }
    return report;
}

} // namespace subjlist
