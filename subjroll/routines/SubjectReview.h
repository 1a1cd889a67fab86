#pragma once
#include "AttendanceMarks.h"
#include "SubjectTally.h"
#include "SubjrollState.h"
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// The review by subject: the lesson headings and one row per registration (the picker is common/SubjectPicker.h).
namespace subjroll {

constexpr int kShownLessons = 31;

// The headings of the lesson columns 1..31 and the number of held lessons; nullopt when the subject
// has no lesson list yet.
struct LessonHeadings {
    std::array<MonthDay, kShownLessons> lessons; // empty for a slot without a lesson
    int heldLessonCount = 0;
};
std::optional<LessonHeadings> loadLessonHeadings(const common::AppContext& context, const QString& subject);

// One registration of the subject with its tally row, if any.
struct ReviewRow {
    QString number;
    QString name; // gname, or ＊＊　＊＊ when the student is not in the master
    bool hasTally = false;
    int attended = 0; // scnt; 0 without a tally row
    std::array<AttendanceMark, kShownLessons> marks{};
};
// Registrations of the subject, by number or by attended lessons (no tally row first, equal counts by
// number); marks for the first min(31, heldLessonCount) lessons.
std::vector<ReviewRow> loadReviewRows(const common::AppContext& context, const QString& subject,
                                      ReviewOrder order, int heldLessonCount);
// attended ÷ held × 100 over every held lesson, "0.0"; empty when no lesson is held.
QString reviewRateText(const ReviewRow& row, int heldLessonCount);

} // namespace subjroll
