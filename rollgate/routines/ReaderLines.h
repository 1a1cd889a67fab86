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

// Characters 3-8 of a stamp as "yy/mm/dd" when they are the digits of a real date.
std::optional<QString> stampDate(QStringView stamp);
// Characters 9-14 of a stamp as "hh:mm:ss" when they are the digits of a real time of day.
std::optional<QString> stampTime(QStringView stamp);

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

// Field n (1-based) of a split line, or nullopt when the line is shorter.
inline std::optional<QString> fieldAt(const QStringList& fields, int n)
{
    if (n < 1 || n > fields.size())
        return std::nullopt;
    return fields.at(n - 1);
}

} // namespace rollgate
