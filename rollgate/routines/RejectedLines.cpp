/*
 * Appends the rejected lines of a reader file, byte for byte as they were read, to one file in the
 * data folder, and words the message that points the operator there.
 */
#include "RejectedLines.h"
#include "ReaderIntake.h"
#include "platform/Failure.h"
#include "common/DatabaseLocations.h"
#include <QFile>

namespace rollgate {

QString rejectedLinesPath() { return common::dataFile(kRejectedLinesFileName); }

void keepRejectedLines(const std::vector<RawLine>& lines)
{
    if (lines.empty())
        return;
    QByteArray content;
    // Each line gets a CRLF end whatever its original end was, so lines stay separate across
    // appends.
    for (const RawLine& line : lines)
        content += line.bytes + "\r\n";
    QFile file(rejectedLinesPath());
    // A failed open, a short write or a failed flush throws.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(content) != content.size() || !file.flush())
        throw platform::Failure(QStringLiteral("ファイルを書き込めません（%1）").arg(rejectedLinesPath()));
}

QString rejectedLinesMessage(int count)
{
    return QStringLiteral("取り込めない行が%1行ありました。\n%2 に保存しました。").arg(count).arg(rejectedLinesPath());
}

} // namespace rollgate
