#include "ReaderLines.h"
#include "platform/Database.h"
#include "platform/TextFile.h"
#include "platform/Values.h"
#include <QDate>
#include <QTime>

namespace rollgate {

namespace {

// Two-digit number from characters [from, from + 1] (0-based) when both are ASCII digits.
std::optional<int> twoDigits(QStringView text, int from)
{
    if (text.size() < from + 2)
        return std::nullopt;
    const QChar a = text.at(from);
    const QChar b = text.at(from + 1);
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return std::nullopt;
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

std::optional<int> formatNumber(const QSqlQuery& query, const QString& column)
{
    const auto number = platform::values::toNumber(platform::fieldText(query, column));
    if (!number)
        return std::nullopt;
    return static_cast<int>(*number);
}

} // namespace

std::optional<ReaderFormat> readReaderFormat(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT ymd, gno, kamoku, uid FROM データフォーマット"));
    if (!query.next())
        return std::nullopt;
    const auto ymd = formatNumber(query, QStringLiteral("ymd"));
    const auto gno = formatNumber(query, QStringLiteral("gno"));
    const auto kamoku = formatNumber(query, QStringLiteral("kamoku"));
    const auto uid = formatNumber(query, QStringLiteral("uid"));
    if (!ymd || !gno || !kamoku || !uid || *ymd < 1 || *gno < 1)
        return std::nullopt;
    return ReaderFormat{*ymd, *gno, *kamoku, *uid};
}

std::optional<QString> stampDate(QStringView stamp)
{
    const auto yy = twoDigits(stamp, 2);
    const auto mm = twoDigits(stamp, 4);
    const auto dd = twoDigits(stamp, 6);
    if (!yy || !mm || !dd || !QDate(2000 + *yy, *mm, *dd).isValid())
        return std::nullopt;
    const QChar text[] = {stamp[2], stamp[3], u'/', stamp[4], stamp[5], u'/', stamp[6], stamp[7]};
    return QString(text, 8);
}

std::optional<QString> stampTime(QStringView stamp)
{
    const auto hh = twoDigits(stamp, 8);
    const auto mi = twoDigits(stamp, 10);
    const auto ss = twoDigits(stamp, 12);
    if (!hh || !mi || !ss || !QTime(*hh, *mi, *ss).isValid())
        return std::nullopt;
    const QChar text[] = {stamp[8], stamp[9], u':', stamp[10], stamp[11], u':', stamp[12], stamp[13]};
    return QString(text, 8);
}

std::vector<RawLine> splitLines(const QByteArray& content)
{
    std::vector<RawLine> lines;
    qsizetype start = 0;
    int number = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = content.size();
        QByteArray bytes = content.mid(start, end - start);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        RawLine line;
        line.number = ++number;
        line.text = platform::decodeCp932(bytes);
        line.bytes = std::move(bytes);
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

} // namespace rollgate
