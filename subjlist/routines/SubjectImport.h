#pragma once
#include "SubjectMaster.h"
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// The subject import: a CP932 file, one subject per line (code, name, planned lessons, minimum attendances),
// replaces the whole subject master.
namespace subjlist {

inline const QString kNoImportFileMessage = QStringLiteral("科目ファイルを指定してください");
inline const QString kImportErrorMessage = QStringLiteral("取込エラーです");
inline const QString kImportedMessage = QStringLiteral("取込みました");

struct ParsedSubjectFile {
    std::vector<SubjectRow> rows;
    QString error; // empty when every line is good; else the line and what is wrong with it
};

// Reads and checks every line: fewer than two fields, a line that is not CP932 or a code seen before refuse
// the whole file. Fields are taken as they stand; a planned or minimum field that is not a number has no value.
ParsedSubjectFile parseSubjectFile(const QByteArray& bytes);

enum class ImportEnd {
    NoPath,   // told; focus on the path box
    Refused,  // told; the subject master is as it was
    Imported, // the caller fills its list again, then shows kImportedMessage
};

// ImportSubjects: the whole file is checked first, then the subjects are replaced in one transaction, so a
// bad file or a failing store leaves the subject master as it was.
ImportEnd ImportSubjects(const QSqlDatabase& master, const QString& path);

} // namespace subjlist
