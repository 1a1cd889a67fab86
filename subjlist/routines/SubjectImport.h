#pragma once
#include "SubjectMaster.h"
#include "common/schema/Schema.h"
#include <QIODevice>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// The subject import: a CP932 file, one subject per line (code, name, planned lessons, minimum attendances),
// replaces the whole subject master.
namespace subjlist {

inline const QString kNoImportFileMessage = QStringLiteral("科目ファイルを指定してください");
inline const QString kImportErrorMessage = QStringLiteral("取込エラーです");
inline const QString kImportedMessage = QStringLiteral("取込みました");

// Longest subject code or name the import takes: the longest key the tables take.
constexpr int kMaxSubjectTextLength = common::schema::kMaxKeyLength;
// Longest line the import reads, in bytes with its line end: four fields of the longest text at two bytes a
// character, and their commas. A longer line is refused before the rest of it is read.
constexpr qint64 kMaxSubjectLineBytes = 4 * (kMaxSubjectTextLength * 2 + 1) + 1;

// Reads the subject file line by line, checks each line as it is read and hands each subject on to take, so
// that no file is ever held whole. Refused: a line that is too long, not CP932, ended by CR alone or has fewer
// than two fields; a code that no row may hold (common::keyFault) or one seen before; a name with a NUL or
// longer than kMaxSubjectTextLength; a planned or minimum field that reads as a number with too many digits
// for its column (platform::values::isNumberBeyondRange; it would be stored as infinity); blank lines before
// the end of the subjects or after them; a file without a subject. Fields are taken as they stand; a planned
// or minimum field that is not a number has no value. Returns the refusal (the line and what is wrong with
// it), empty when the whole file is good.
QString readSubjectFile(QIODevice& file, const std::function<void(const SubjectRow&)>& take);

enum class ImportEnd {
    NoPath,   // told; focus on the path box
    Refused,  // told; the subject master is as it was
    Imported, // the caller fills its list again, then shows kImportedMessage
};

// ImportSubjects: the subjects are replaced in one transaction while the file is read, so a bad line or a
// failing store leaves the subject master as it was.
ImportEnd ImportSubjects(const QSqlDatabase& master, const QString& path);

} // namespace subjlist
