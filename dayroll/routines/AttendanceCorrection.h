#pragma once
#include "DayrollState.h"
#include "common/CorrectionTimes.h"
#include <QStringList>
#include <optional>

// The routines of the correction dialog 出席訂正: one authenticated row of a lesson is corrected, added
// or deleted, and the statistics follow in the same unit of work. Teacher cards never enter the
// statistics, here as at authentication.
namespace dayroll {

inline const QString kEnterCardNo = QStringLiteral("学籍番号を入力してください");
inline const QString kNotInStudentMaster = QStringLiteral("学生マスターに未登録です。");

enum class StudentLookupResult { Found, NotRegistered };
struct StudentLookup {
    StudentLookupResult result = StudentLookupResult::NotRegistered;
    QString name; // gname, empty when it has none
};
StudentLookup LookupStudent(const QSqlDatabase& master, const QString& cardNo);

// Records the entry time and then the exit time (when there is one) into the card's row of the lesson,
// adding the row when it is missing, and applies the row's new judgement to the statistics (the day's
// cell then taken from the subject's lessons of that day, the latest period's judgement first).
// One transaction. Returns the judgement the row holds afterwards.
std::optional<int> CorrectFromTimes(const common::AppContext& context, const LessonKey& lesson, const QString& cardNo,
                                    const common::CorrectionTimes& times);

// "0-欠席" … "4-遅早", in this order.
QStringList JudgementPickerItems();
// The picker item a grid judgement text stands for; the text itself when it stands for none.
QString PickerTextForJudgement(const QString& judgementText);
// A picker text read as code (before the first "-", a whole number 0..4) and text (after it; empty for
// code 1 and when there is no "-"). nullopt when the code is not one.
struct PickedJudgement {
    int code = 0;
    QString text;
};
std::optional<PickedJudgement> ReadPickerText(const QString& pickerText);

// Writes the picked judgement into the card's existing row (times untouched), applies it and recounts the
// subject. One transaction. False when the card has no row in the lesson: nothing is written.
bool CorrectByHand(const common::AppContext& context, const LessonKey& lesson, const QString& cardNo,
                   const PickedJudgement& judgement);
// 追加 by the picker: as CorrectByHand, and a card without a row in the lesson gets one, without times.
void AddByHand(const common::AppContext& context, const LessonKey& lesson, const QString& cardNo,
               const PickedJudgement& judgement);

// Withdraws the judgement that the card's row holds in the database from the statistics and deletes the
// row. The student's cell of the day then holds what the subject's other lessons of the day give him (an
// absence only when he is registered for the subject, nothing otherwise) and his summary day, rate and run
// are recounted; a card not registered for the subject keeps no empty row of it. One transaction. False
// when the row is no longer there: nothing is changed.
bool DeleteAttendanceRow(const common::AppContext& context, const LessonKey& lesson, const QString& cardNo);

} // namespace dayroll
