#pragma once
#include "common/AppContext.h"
#include "common/CorrectionTimes.h"
#include "common/LessonKey.h"
#include <QString>
#include <QStringList>
#include <optional>

// The routines of the correction dialog 出席訂正: one raw row of the lesson under review is corrected,
// added or deleted. Only 出席データ is written; the statistics follow at authentication.
namespace rollgate {

enum class StudentLookupResult { Found, NotRegistered, Failed };
struct StudentLookup {
    StudentLookupResult result = StudentLookupResult::Failed;
    QString name;
};
// The 学生マスター row of a card number. Failed when the query cannot run or the row has no name.
StudentLookup LookupStudentName(const QSqlDatabase& master, const QString& cardNo);

// The checked times of the dialog.
using common::CorrectionTimes;

// Replaces the row's times by the typed ones (created when missing) and lets RecordTouch judge it.
// Both recordings are one unit: either both are stored or neither.
void RecordCorrection(common::AppContext& context, const QString& cardNo, const common::LessonKey& lesson,
                      const CorrectionTimes& times);

// For a lesson without touch times: the judgement chosen in the picker is written into the row (added
// with empty times when missing); the row's times stay as they are.
void RecordJudgementWithoutTimes(common::AppContext& context, const QString& cardNo, const common::LessonKey& lesson,
                                 int judgementCode);

// Deletes the one raw row of the card in the lesson.
void DeleteTouchRow(common::AppContext& context, const QString& cardNo, const common::LessonKey& lesson);

// "0-欠席" … "4-遅早", in this order.
QStringList JudgementPickerItems();
// The code before the hyphen of a picker text; nullopt when the text is not one of the items.
std::optional<int> JudgementCodeOfPickerText(const QString& text);
// The picker item a grid judgement text stands for ("" and "出席" give "1-出席"); empty when none.
QString PickerItemForJudgementText(const QString& judgementText);

} // namespace rollgate
