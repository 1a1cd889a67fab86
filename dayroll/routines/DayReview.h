#pragma once
#include "DayrollState.h"
#include <QStringList>
#include <optional>
#include <vector>

// What the review window 出席確認 reads: its pickers and one lesson's authenticated rows.
namespace dayroll {

// Every subject that has authenticated rows and a Subjlist row, as "code-name", ordered by code.
QStringList SubjectItems(const common::AppContext& context);
// The subject's lessons as "yy/mm/dd-period", ordered by date text and period.
QStringList LessonItems(const common::AppContext& context, const QString& subject);
// A lesson picker text "yy/mm/dd-period" read as a lesson of the subject; nullopt when it names none
// (no "-", a date or period that is not one).
std::optional<LessonKey> LessonOf(const QString& subject, const QString& lessonText);

// How a listed row is painted.
enum class RowPaint {
    None,   // no entry time: the grid's own colours
    Band,   // white or silver by row
    Yellow, // a student's row with a judgement text
    Red,    // a card missing from 学生マスター
    Green,  // a teacher card or a teacher
};

struct DayRow {
    QString cardNo;
    QString name;
    QString period;        // empty for a teacher card
    QString entryTime;
    QString exitTime;      // "○" for a teacher card without entry time
    QString judgementText; // "出席" for an empty text; empty for teachers
    RowPaint paint = RowPaint::None;
    bool counted = false;  // a student (teachers are not counted)
};

struct DayListing {
    std::vector<DayRow> rows;
    int students = 0;
};

// The lesson's rows, by card number when order is "1", else by entry time (none first).
DayListing ListLessonRows(const common::AppContext& context, const LessonKey& lesson, const QString& order);

// For 追加: whether the lesson has a row, and whether the first one carries no entry time.
struct LessonFirstRow {
    bool exists = false;
    bool timeless = false;
};
LessonFirstRow FirstLessonRow(const common::AppContext& context, const LessonKey& lesson);

} // namespace dayroll
