/*
 * Turns the bytes of a reader file into checked touches. splitLines cuts the content into numbered
 * RawLines with CP932 text, and readReaderFormat takes the 1-based field numbers from the row of
 * データフォーマット. A ReaderLineChecker built from that format then reads the lines in file order,
 * splitting each at commas and checking the card, the stamp and, when asked, the subject. The
 * checker keeps one ReaderLine and the last day's digits between calls, so each read overwrites
 * the previous result and date text carries over between lines of the same day.
 */
#include "ReaderLines.h"
#include "common/TouchRecording.h"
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
    // Both characters must be present: with from = 12 the text needs at least 14 characters.
    if (text.size() < from + 2)
        return std::nullopt;
    const QChar a = text.at(from);
    const QChar b = text.at(from + 1);
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return std::nullopt;
    // Example: the characters "07" give 0 * 10 + 7 = 7.
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

std::optional<int> formatNumber(const QSqlQuery& query, const QString& column)
{
    // The column's text as a number, cast to int; nullopt when the text is not a number.
    const auto number = platform::values::toNumber(platform::fieldText(query, column));
    if (!number)
        return std::nullopt;
    return static_cast<int>(*number);
}

} // namespace

std::optional<ReaderFormat> readReaderFormat(const QSqlDatabase& master)
{
    // Only the first row returned is read; any further rows are ignored.
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT ymd, gno, kamoku, uid FROM データフォーマット"));
    if (!query.next())
        return std::nullopt;
    const auto ymd = formatNumber(query, QStringLiteral("ymd"));
    const auto gno = formatNumber(query, QStringLiteral("gno"));
    const auto kamoku = formatNumber(query, QStringLiteral("kamoku"));
    const auto uid = formatNumber(query, QStringLiteral("uid"));
    // kamoku and uid may be 0: a kamoku below 2 turns the subject check off in ReaderLineChecker,
    // and uid is not checked at all.
    if (!ymd || !gno || !kamoku || !uid || *ymd < 1 || *gno < 1)
        return std::nullopt;
    return ReaderFormat{*ymd, *gno, *kamoku, *uid};
}

namespace {

// 14 ASCII digits of a year 2000 to 2099; whether they form a real date and time is asked apart.
bool hasStampShape(QStringView stamp)
{
    // A stamp that starts with any other two characters, or has 13 or 15 characters, is refused
    // before its digits are looked at.
    if (stamp.size() != 14 || stamp[0] != u'2' || stamp[1] != u'0')
        return false;
    for (const QChar c : stamp)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

std::optional<QString> dateOf(QStringView stamp)
{
    // Called only after hasStampShape, so each twoDigits here has a value. Characters 2-7 are yy,
    // mm and dd, the year is 2000 + yy, and QDate refuses a month 13 or a day 29 in a non-leap
    // February.
    if (!QDate(2000 + *twoDigits(stamp, 2), *twoDigits(stamp, 4), *twoDigits(stamp, 6)).isValid())
        return std::nullopt;
    // Builds "yy/mm/dd" from the stamp's own characters and drops the leading "20".
    const QChar text[] = {stamp[2], stamp[3], u'/', stamp[4], stamp[5], u'/', stamp[6], stamp[7]};
    return QString(text, 8);
}

std::optional<QString> timeOf(QStringView stamp)
{
    // Characters 8-13 are hh, mm and ss; QTime refuses an hour of 24 or a minute or second of 60.
    if (!QTime(*twoDigits(stamp, 8), *twoDigits(stamp, 10), *twoDigits(stamp, 12)).isValid())
        return std::nullopt;
    const QChar text[] = {stamp[8], stamp[9], u':', stamp[10], stamp[11], u':', stamp[12], stamp[13]};
    return QString(text, 8);
}

bool holdsDigit(QStringView text)
{
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            return true;
    return false;
}

} // namespace

// Shape comes first, as in ReaderLineChecker::read, so dateOf and timeOf may take their digits
// unchecked.
std::optional<ReaderStamp> readStamp(QStringView stamp)
{
    if (!hasStampShape(stamp))
        return std::nullopt;
    std::optional<QString> date = dateOf(stamp);
    std::optional<QString> time = timeOf(stamp);
    if (!date || !time)
        return std::nullopt;
    return ReaderStamp{std::move(*date), std::move(*time)};
}

ReaderLineChecker::ReaderLineChecker(const ReaderFormat& format, SubjectField subjectField)
    : m_format(format), m_readsSubject(subjectField == SubjectField::Read && format.kamoku >= 2)
{
}

const ReaderLine& ReaderLineChecker::fault(LineFault why)
{
    m_line.fault = why;
    // Returns the same member that read returns, so callers must test fault before they use the
    // other fields.
    return m_line;
}

const ReaderLine& ReaderLineChecker::read(const RawLine& line)
{
    // Cleared first so that a faulting line never carries the views of an earlier line, whose text
    // may no longer exist.
    m_line.card = {};
    m_line.subject = {};
    if (!line.text)
        return fault(LineFault::Undecodable);
    if (line.text->isEmpty())
        return fault(LineFault::Blank);
    // The views in m_fields point into *line.text, which must outlive the returned line.
    m_fields.clear();
    const QStringView text(*line.text);
    // Every comma starts a new field, empty ones included: "a,,b" gives "a", "", "b", and a
    // trailing comma adds a final empty field.
    for (qsizetype from = 0;;) {
        const qsizetype comma = text.indexOf(u',', from);
        m_fields.push_back(text.sliced(from, (comma < 0 ? text.size() : comma) - from));
        if (comma < 0)
            break;
        from = comma + 1;
    }
    auto field = [this](int n) -> std::optional<QStringView> {
        if (n < 1 || n > static_cast<int>(m_fields.size()))
            return std::nullopt;
        return m_fields[n - 1];
    };
    // The order of checks decides the reported fault. A line short of both card and stamp is
    // NoCard, and a heading whose stamp field holds no digit is NoDate before its card is judged.
    const std::optional<QStringView> card = field(m_format.gno);
    if (!card || card->isEmpty())
        return fault(LineFault::NoCard);
    const std::optional<QStringView> stamp = field(m_format.ymd);
    if (!stamp)
        return fault(LineFault::NoStamp);
    if (!holdsDigit(*stamp))
        return fault(LineFault::NoDate);
    if (!common::isTouchKey(*card))
        return fault(LineFault::BadCard);
    if (!hasStampShape(*stamp))
        return fault(LineFault::BadStamp);
    // The lines of a file share a few days: the date text of the day before is used again.
    if (m_day.isEmpty() || stamp->first(8) != m_day) {
        std::optional<QString> date = dateOf(*stamp);
        if (!date)
            return fault(LineFault::BadStamp);
        m_line.date = std::move(*date);
        // m_day is set only after the date proves real, so a bad date is checked again on the next
        // line rather than reused.
        m_day = stamp->first(8).toString();
    }
    // The time is checked on every line, whether or not its day is new.
    std::optional<QString> time = timeOf(*stamp);
    if (!time)
        return fault(LineFault::BadStamp);
    m_line.time = std::move(*time);
    if (m_readsSubject) {
        const std::optional<QStringView> subject = field(m_format.kamoku);
        if (!subject)
            return fault(LineFault::NoSubject);
        if (!common::isTouchKey(*subject))
            return fault(LineFault::BadSubject);
        m_line.subject = *subject;
    }
    // The card view is set only after every check has passed.
    m_line.card = *card;
    m_line.fault = LineFault::None;
    return m_line;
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
        // Decoded after the CR is dropped; when decoding fails, bytes still hold the line so it
        // can be kept among the rejected lines.
        line.text = platform::decodeCp932(bytes);
        line.bytes = std::move(bytes);
        lines.push_back(std::move(line));
        // For a last line without LF, end is content.size(), so start moves past the end and the
        // loop stops.
        start = end + 1;
    }
    return lines;
}

} // namespace rollgate
