#pragma once
#include "common/AppContext.h"
#include "platform/TextFile.h"
#include <QString>
#include <QStringList>
#include <optional>

// pupilload1's imports and preview. Every message goes through platform::dialogs().
namespace pupilload {

inline const QString kNoFileMessage = QStringLiteral("学生データを指定してください");
inline const QString kNoSubjectMessage = QStringLiteral("科目を選択してください");
inline const QString kBadDataMessage = QStringLiteral("取込データが違います");
inline const QString kUnreadableMessage = QStringLiteral("学生データが読めません。ファイルを確認してください");
inline const QString kImportedMessage = QStringLiteral("取込みました");

enum class ImportEnd {
    NoFileName, // told; focus to the file box
    NoSubject,  // told; focus to the file box
    Refused,    // told; no table changed
    Finished,   // told "取込みました"
};

// "取込データが違います", with the line at fault when there is one, and the earlier line whose student number
// it gives again.
QString badDataMessage(int line, int repeatOf = 0);

// ImportStudentsFull: the file (CP932) adds or overwrites students. The whole file is read and checked
// first; then every line is stored in one transaction.
ImportEnd ImportStudentsFull(const common::AppContext& context, const QString& path);

// ImportStudentsSimple: the file's students are added or updated, and they become the subject's registered
// students: a student still listed keeps his registration and its score, the others lose theirs, the new
// ones are added. Checked whole first; the students and the registrations are each stored in one
// transaction, the students first (a failure then leaves the old registrations standing).
ImportEnd ImportStudentsSimple(const common::AppContext& context, const QString& path, const QString& pickerText,
                               platform::TextEncoding encoding);

// The lines the preview shows: up to the first empty line. nullopt when the file cannot be read or is not
// text of the encoding (told).
std::optional<QStringList> previewLines(const QString& path, platform::TextEncoding encoding);

} // namespace pupilload
