#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The reader file layout shared by the reader intake and the chosen-file import.
namespace rollgate {

inline const QString kReaderFileName = QStringLiteral("出席データ.txt");
inline const QString kReaderFormatMessage = QStringLiteral("データフォーマットファイルが正しくありません");

// The one row of データフォーマット: 1-based field numbers of a reader line.
struct ReaderFormat {
    int ymd = 0;    // time stamp yyyymmddhhmmss
    int gno = 0;    // card number
    int kamoku = 0; // subject; 0 or 1 = the lines carry none
    int uid = 0;    // tag UID, not used by the intake
};

// nullopt when the row is missing, a column is not a number, or the stamp or card field number is not a
// field at all (below 1).
std::optional<ReaderFormat> readReaderFormat(const QSqlDatabase& master);

// A reader's time stamp: 14 digits yyyymmddhhmmss forming a real date and time. The year must be one the
// stored "yy/mm/dd" text stands for, 2000 to 2099.
struct ReaderStamp {
    QString date; // "yy/mm/dd"
    QString time; // "hh:mm:ss"
};
std::optional<ReaderStamp> readStamp(QStringView stamp);

// One line of a file as read: its bytes (line end dropped) and its CP932 text when it decodes.
struct RawLine {
    int number = 0;
    QByteArray bytes;
    std::optional<QString> text;
};
// Splits at LF, drops a CR before it; a final line without line end counts, an empty last line does not.
std::vector<RawLine> splitLines(const QByteArray& content);
// Whether splitLines would give any line, without decoding them: any byte at all makes a line.
inline bool holdsLines(const QByteArray& content) { return !content.isEmpty(); }

// Why a line of a reader-layout file gives no touch.
enum class LineFault {
    None,        // a touch
    Blank,       // an empty line
    Undecodable, // not text in the readers' code page
    NoCard,      // too short for the card field, or the card field is empty
    NoStamp,     // too short for the stamp field
    NoDate,      // the stamp field holds no digit at all (a heading, for example)
    BadCard,     // a card number no raw row can hold (common::isTouchKey)
    BadStamp,    // a stamp that readStamp refuses
    NoSubject,   // too short for the subject field
    BadSubject,  // a subject code no raw row can hold
};

// One line as the reader format reads it.
struct ReaderLine {
    LineFault fault = LineFault::None;
    QStringView card;    // into the line's text
    QStringView subject; // into the line's text; empty when the subject field is not read
    QString date;        // "yy/mm/dd"
    QString time;        // "hh:mm:ss"
};

// Whether the lines' subject field is read and checked: the reader intake takes the subject from the line,
// the chosen-file import from the operator.
enum class SubjectField { Read, Ignored };

// The one check of reader lines, for the reader intake and the chosen-file import alike. Reads the lines of
// a file in turn; a line of the same day as the one before reuses its date text.
class ReaderLineChecker {
public:
    ReaderLineChecker(const ReaderFormat& format, SubjectField subjectField);
    // The touch of the line, or why there is none. The views point into line.text; the result is valid
    // until the next call.
    const ReaderLine& read(const RawLine& line);

private:
    const ReaderLine& fault(LineFault why);

    ReaderFormat m_format;
    bool m_readsSubject;
    std::vector<QStringView> m_fields; // of the current line, empty ones included
    ReaderLine m_line;
    QString m_day; // characters 1-8 of the last stamp whose date was real, m_line.date its date text
};

// Field n (1-based) of a split line, or nullopt when the line is shorter.
inline std::optional<QString> fieldAt(const QStringList& fields, int n)
{
    if (n < 1 || n > fields.size())
        return std::nullopt;
    return fields.at(n - 1);
}

} // namespace rollgate
