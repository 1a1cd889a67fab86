#pragma once
#include <QString>

class QTime;

namespace common {

// Shantei of the attendance tables, the day-window cells and the tally slots.
enum class JudgementCode { Absent = 0, Present = 1, Late = 2, LeftEarly = 3, LateAndLeftEarly = 4 };

// ShanteiN of the code: "欠席", "" (present), "遅刻", "早退", "遅刻,早退".
QString judgementText(int code);
// Picker label: "0-欠席", "1-出席", "2-遅刻", "3-早退", "4-遅早".
QString judgementPickerLabel(int code);

// The judgement a lesson's entry and exit time give against the period's start: present when the entry is
// at or before the start (times of day; text order for an entry that is no time), else late; any exit time
// turns present into left early and late into late and left early. The period's end plays no part.
int judgementOfTimes(const QString& entry, const QString& exit, const QTime& periodStart);

// TouchMode of RecordTouch.
enum class TouchMode { ReaderTouch = 0, EntryTime = 1, ExitTime = 2 };

// StatusUpdateMode of UpdateAttendanceStatus.
enum class StatusUpdateMode { ApplyJudgement = 1, WithdrawJudgement = 2 };

// A card number beginning "99999" is a teacher's card; a student master row with gakunen "99" is a teacher.
inline const QString kTeacherCardPrefix = QStringLiteral("99999");
inline const QString kTeacherGrade = QStringLiteral("99");
inline bool isTeacherCard(const QString& cardNo) { return cardNo.left(5) == kTeacherCardPrefix; }
// gakunen as stored, compared whole: " 99" or "099" is no teacher.
inline bool isTeacherGrade(const QString& gakunen) { return gakunen == kTeacherGrade; }

} // namespace common
