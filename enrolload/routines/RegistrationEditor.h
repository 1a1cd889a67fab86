#pragma once
#include "common/AppContext.h"
#include <QString>
#include <optional>
#include <vector>

// The registration editor 履修修正: one subject's registrations, added one by one, dropped and restored
// with the 履修 cell, and each student's score. Messages go through platform::dialogs().
namespace enrolload {

inline const QString kNoSubjectRowMessage = QStringLiteral("Subjlistがありません");
inline const QString kNoSubjectMessage = QStringLiteral("科目を選択してください");
inline const QString kNoNumberMessage = QStringLiteral("学籍番号を入力してください");
inline const QString kUnknownStudentMessage =
    QStringLiteral("学生未登録です。学生マスターを登録してから、再入力してください");
inline const QString kAlreadyRegisteredMessage = QStringLiteral("履修データは、すでに登録済みです");
inline const QString kScoreNotNumberMessage = QStringLiteral("得点は数字で入力してください");
inline const QString kNoRegistrationMessage = QStringLiteral("履修していない学生の得点は登録できません");
inline const QString kMissingName = QStringLiteral("************");
inline const QString kRegisteredMark = QStringLiteral("履修");

struct RegistrationListRow {
    QString gno;
    QString name;  // "************" when the student is missing from 学生マスター
    QString score; // empty when the registration has none
};

// ChooseSubject: false when the subject is not in Subjlist (told "Subjlistがありません").
bool ChooseSubject(const QSqlDatabase& master, const QString& subject);

// The subject's registrations ordered by student number (text order), each with its name and score.
std::vector<RegistrationListRow> listRegistrations(const common::AppContext& context, const QString& subject);

enum class StudentCheck {
    NoSubject,  // told; focus to fkamoku
    NoNumber,   // told; focus to fgno
    NoStudent,  // told; the name box is emptied; focus to fgno
    Found,
};
// ShowStudentName: the subject must be chosen and the number typed and stored; name gets gname.
StudentCheck ShowStudentName(const QSqlDatabase& master, const QString& subject, const QString& gno, QString& name);

enum class AddEnd {
    NoSubject, NoNumber, NoStudent, // as StudentCheck
    Added,
    AlreadyRegistered, // told
};
// AddRegistration: adds (Gno, Kamoku) without a score unless it is there already.
AddEnd AddRegistration(const common::AppContext& context, const QString& subject, const QString& gno, QString& name);

// ToggleRegistration: registered (the cell shows "履修") deletes the registration and gives the score it
// had in score (Null for none); otherwise adds it back with score when it is missing, so that a drop undone
// loses nothing, and gives the score then stored. Returns whether the student is registered afterwards.
bool ToggleRegistration(const QSqlDatabase& attendance, const QString& subject, const QString& gno, bool registered,
                        QVariant& score);

enum class ScoreEnd {
    Stored,         // score holds what was stored (empty text: the score was taken away)
    NotANumber,     // told; nothing stored
    NoRegistration, // told; nothing stored (the registration was dropped)
};
// StoreScore: the text as the registration's score; only a number a row may hold is stored (a text that is no
// number, or has too many digits for the column, is told kScoreNotNumberMessage), an empty text clears it.
ScoreEnd StoreScore(const QSqlDatabase& attendance, const QString& subject, const QString& gno, const QString& text,
                    QString& score);

// A stored score as the list shows it.
QString scoreText(const QVariant& value);

} // namespace enrolload
