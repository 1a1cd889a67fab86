#pragma once
#include <QString>

namespace common {

// Shantei of the attendance tables, the day-window cells and the tally slots.
enum class JudgementCode { Absent = 0, Present = 1, Late = 2, LeftEarly = 3, LateAndLeftEarly = 4 };

// ShanteiN of the code: "欠席", "" (present), "遅刻", "早退", "遅刻,早退".
QString judgementText(int code);
// Picker label: "0-欠席", "1-出席", "2-遅刻", "3-早退", "4-遅早".
QString judgementPickerLabel(int code);

// TouchMode of RecordTouch.
enum class TouchMode { ReaderTouch = 0, EntryTime = 1, ExitTime = 2 };

// StatusUpdateMode of UpdateAttendanceStatus.
enum class StatusUpdateMode { ApplyJudgement = 1, WithdrawJudgement = 2 };

// A card number beginning "99999" is a teacher's card; a student master row with gakunen "99" is a teacher.
inline const QString kTeacherCardPrefix = QStringLiteral("99999");
inline const QString kTeacherGrade = QStringLiteral("99");
inline bool isTeacherCard(const QString& cardNo) { return cardNo.left(5) == kTeacherCardPrefix; }

} // namespace common
