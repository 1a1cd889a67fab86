#include "FileSearch.h"
#include "platform/Failure.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace common {

namespace {

// The file-name wildcards the intake has always used: "?" one character, "*" any run, "#" one digit,
// "[abc]" / "[a-z]" one character of the list, "[!abc]" one character not in it. An unclosed "[" is itself.
QRegularExpression wildcardExpression(const QString& pattern)
{
    QString expression;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('?')) {
            expression += QLatin1Char('.');
        } else if (c == QLatin1Char('*')) {
            expression += QStringLiteral(".*");
        } else if (c == QLatin1Char('#')) {
            expression += QStringLiteral("[0-9]");
        } else if (c == QLatin1Char('[') && pattern.indexOf(QLatin1Char(']'), i + 1) > i) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            QString list = pattern.mid(i + 1, close - i - 1);
            QString set;
            if (list.startsWith(QLatin1Char('!'))) {
                set += QLatin1Char('^');
                list.remove(0, 1);
            }
            for (qsizetype k = 0; k < list.size(); ++k) {
                if (list.at(k) == QLatin1Char('-') && k > 0 && k + 1 < list.size())
                    set += QLatin1Char('-');
                else
                    set += QRegularExpression::escape(QString(list.at(k)));
            }
            // An empty list matches nothing.
            expression += set.isEmpty() || set == QStringLiteral("^") ? QStringLiteral("(?!)")
                                                                       : QStringLiteral("[%1]").arg(set);
            i = close;
        } else {
            expression += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::DotMatchesEverythingOption);
}

void searchFolder(const QString& folderPath, const QRegularExpression& pattern, QStringList& found)
{
    const QDir folder(folderPath);
    if (!folder.isReadable())
        throw platform::Failure(QStringLiteral("フォルダを読むことができません（%1）").arg(folderPath));
    // Sorted by name as the original file system listed them, so the intake's order does not depend on
    // how the disk happens to enumerate.
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden, order);
    for (const QFileInfo& file : files) {
        if (pattern.match(file.fileName().toLower()).hasMatch())
            found << file.filePath();
    }
    // A link to a folder could lead back up the tree or out of it, so only real subfolders are walked.
    const QFileInfoList subfolders =
        folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, order);
    for (const QFileInfo& subfolder : subfolders)
        searchFolder(subfolder.filePath(), pattern, found);
}

} // namespace

QStringList GetFilesMostDeep(const QString& rootPath, const QString& pattern)
{
    QString root = rootPath;
    // A root remembered from an older installation may still end in a backslash.
    while (root.size() > 1 && (root.endsWith(QLatin1Char('/')) || root.endsWith(QLatin1Char('\\'))))
        root.chop(1);
    const QFileInfo info(root);
    if (root.isEmpty() || !info.isDir())
        throw platform::Failure(QStringLiteral("フォルダがありません（%1）").arg(rootPath));
    QStringList found;
    searchFolder(root, wildcardExpression(pattern.toLower()), found);
    return found;
}

} // namespace common
