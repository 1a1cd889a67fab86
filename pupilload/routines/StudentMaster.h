#pragma once
#include "common/AppContext.h"
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

// The student master editor 学生マスター修正: the list, one student's columns, save, delete and the caption
// of the spare field. Messages and the delete question go through platform::dialogs().
namespace pupilload {

inline const QString kNoSettingsMessage = QStringLiteral("初期設定ファイルがありません");
inline const QString kNoSettingsForCaptionMessage = QStringLiteral("error 1001");
inline const QString kStudentGoneMessage = QStringLiteral("error 00001");
inline const QString kNoNumberMessage = QStringLiteral("学籍番号を入力してください");
inline const QString kNumberTakenMessage = QStringLiteral("このコードは登録済みです。");
inline const QString kDeleteQuestion = QStringLiteral("本当に削除しますか");
inline const QString kDefaultSpareCaption = QStringLiteral("予備");

// The ten boxes of the editor, one per column of 学生マスター (Guid is tagwriter's).
struct StudentRecord {
    QString gno;
    QString gname;
    QString gkna;
    QString yobi1;
    QString mailadd;
    QString mailaddo1;
    QString mailaddo2;
    QString gakunen;
    QString gakubucd;
    QString gakkacd;
};

struct StudentListRow {
    QString gno;
    QString gname;
    QString mailadd;
};

// The caption of the spare field: 期.yobin, "予備" when it is empty. nullopt when 期 has no row (told).
std::optional<QString> readSpareFieldCaption(const QSqlDatabase& master);
// StoreSpareFieldCaption: yobin := text as typed. False when 期 has no row (told "error 1001").
bool StoreSpareFieldCaption(const QSqlDatabase& master, const QString& text);

// Every student, ordered by number (text order).
std::vector<StudentListRow> listStudents(const QSqlDatabase& master);

// LoadStudent: nullopt when the number is no longer stored (told "error 00001").
std::optional<StudentRecord> LoadStudent(const QSqlDatabase& master, const QString& gno);

enum class SaveEnd {
    NoNumber,    // told; focus to fgno
    NumberTaken, // told; nothing written, the boxes keep their text
    Saved,
};
// SaveStudent: adds the student or writes the nine columns of a stored one (edit mode only); a grade of
// exactly "99" (a teacher) then drops every registration of the number.
SaveEnd SaveStudent(const common::AppContext& context, const StudentRecord& student, bool newEntryMode);

// DeleteStudent: asks first; deletes the number's row and, for grade "99", its registrations. False on No.
bool DeleteStudent(const common::AppContext& context, const QString& gno, const QString& gakunen);

} // namespace pupilload
