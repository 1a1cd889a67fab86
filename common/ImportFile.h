#pragma once
#include "platform/TextFile.h"
#include <QIODevice>
#include <QString>
#include <QStringList>

// Import files are checked before anything they hold is kept, so that a file that cannot be read, or is not
// text of the expected encoding, changes no table: student and registration files are read whole, the
// subject file one line at a time inside the transaction that replaces the subjects.
namespace common {

// Why a file whose lines end with CR alone is refused, the second line of the refusal.
inline const QString kStrayCarriageReturnReason = QStringLiteral("改行がCRだけです（改行はCR LFかLFにしてください）");

struct ImportFile {
    enum class Status {
        Read,          // lines holds every line of the file
        Unreadable,    // the file cannot be opened
        WrongEncoding, // badLine: the first line that is not text of the expected encoding and line ends
    };
    Status status = Status::Read;
    int badLine = 0;
    QString reason; // when WrongEncoding: what is wrong with that line, for the second line of a refusal
    // Every line without its line end (CR LF or LF); a byte-order mark is not part of the first line.
    // A final line end does not start another line.
    QStringList lines;
};

// CP932: a line that does not decode, or holds a NUL character (a UTF-16 file), is the wrong encoding, and so
// is a file whose bytes are UTF-8 with Japanese in them (real CP932 Japanese never is).
// UTF-16LE: an odd number of bytes, a broken surrogate, or a text without a single ASCII character (every
// import line holds digits or commas, which a CP932 file read as UTF-16 never gives) is the wrong encoding.
// Either: a CR inside a line (lines ended by CR alone) is refused the same way, with its own reason.
ImportFile readImportFile(const QString& path, platform::TextEncoding encoding);

// The same checks on bytes already read.
ImportFile decodeImportFile(const QByteArray& bytes, platform::TextEncoding encoding);

// A CP932 import file read one line at a time, for an import that never holds a file whole (subjects).
struct ImportLine {
    enum class Status {
        Read,                // text holds the line without its line end (CR LF or LF)
        End,                 // no line is left
        TooLong,             // longer than the reader's limit; the rest of it is not read
        WrongEncoding,       // not CP932
        StrayCarriageReturn, // a CR inside the line: the file's lines end with CR alone
    };
    Status status = Status::End;
    int number = 0; // 1 for the first line
    QString text;
};
class ImportLineReader {
public:
    // maxLineBytes: the longest line taken, in bytes with its line end.
    ImportLineReader(QIODevice& file, qint64 maxLineBytes) : m_file(file), m_maxLineBytes(maxLineBytes) {}
    ImportLine next();

private:
    QIODevice& m_file;
    qint64 m_maxLineBytes;
    int m_number = 0;
};

// The lines without the empty lines at the end of the file (an editor's trailing blank lines).
QStringList withoutTrailingEmptyLines(QStringList lines);

// What is wrong with a key field (a student number, a subject code) that a row is to be stored under, named
// keyName in the reason ("学籍番号がありません"): empty, a control character (NUL and DEL included), or longer
// than schema::kMaxKeyLength. Empty when the key can be stored. Checked before the database is asked, so
// that a refusal reads the same on either engine and names the line.
QString keyFault(QStringView key, const QString& keyName);

// A refusal with what is wrong on a second line, when there is a reason.
QString withReason(const QString& refusal, const QString& reason);

// How a refusal names the line at fault: "（3行目）", or "（3行目: 1行目と同じ学籍番号）" for a line that gives
// again the key (here 学籍番号) of an earlier one.
QString lineNote(int line);
QString repeatedLineNote(int line, int earlier, const QString& key);

} // namespace common
