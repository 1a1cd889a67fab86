#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

// How the three statistics tables are read and written: the 31-day windows of 出欠状況データ and
// 出欠状況科目ファイル, and the lesson lists and tallies of 科目別出欠状況データ. Every program that reads
// them, the incremental update and the rebuild share these rules, so they live here once.
namespace common::stats {

inline const QString kStudentWindowTable = QStringLiteral("出欠状況データ");
inline const QString kSubjectWindowTable = QStringLiteral("出欠状況科目ファイル");
inline const QString kLessonTallyTable = QStringLiteral("科目別出欠状況データ");

constexpr int kStatusWindowDays = 31;
constexpr int kMaxLessonsPerSubject = 50;

// ---- Summary rows --------------------------------------------------------------------------------

// Index of a student's summary row; the fifth character of its kamoku.
enum class SummaryRow : int {
    AbsenceCount = 0,      // subject cells of the day holding 0
    AttendanceCount = 1,   // subject cells holding 1..4
    LateCount = 2,         // cells holding 2
    EarlyLeaveCount = 3,   // cells holding 3
    LateAndEarlyCount = 4, // cells holding 4
    DaySummary = 5         // DayStatus of the day, SGsur and renzoku
};
constexpr int kSummaryRowCount = 6;

// "99990" .. "99995", ascending as text.
inline const std::array<QString, kSummaryRowCount> kSummarySubjects = {
    QStringLiteral("99990"), QStringLiteral("99991"), QStringLiteral("99992"),
    QStringLiteral("99993"), QStringLiteral("99994"), QStringLiteral("99995")};
inline const QString& summarySubject(SummaryRow row) { return kSummarySubjects[static_cast<int>(row)]; }

// A real subject's code: below "99990" or above "99995" as text.
bool isSubjectRow(const QString& kamoku);
// The index (fifth character) of a code that lies from "99990" to "99995" as text; nullopt for a subject
// row's code.
std::optional<int> summaryIndexOf(const QString& kamoku);

// ---- Window start and days ---------------------------------------------------------------------

// Symd as a date: the update stores "yy/mm/dd" text (year 2000 + yy), the rebuild a date, which comes
// back as a date value or as "yyyy-mm-dd" / "yyyy/mm/dd" text. nullopt for Null, empty or anything else.
std::optional<QDate> windowStartDate(const QVariant& symd);
// The start of the window that ends on lastDay (lastDay is day 31).
QDate windowStartEndingOn(const QDate& lastDay);
// The form the incremental update stores: "yy/mm/dd".
QString windowStartText(const QDate& start);
// 1..31 for a day inside the window; anything else outside it.
int dayIndex(const QDate& windowStart, const QDate& day);
inline bool isDayInWindow(int index) { return index >= 1 && index <= kStatusWindowDays; }
inline QDate dayOfIndex(const QDate& windowStart, int index) { return windowStart.addDays(index - 1); }

// "S1" .. "S31".
QString dayColumn(int index);
// "S1" .. "S31" in order, and joined "S1, S2, …, S31" for a select list.
QStringList dayColumns();
QString dayColumnList();

// The value of a day cell: Null, an empty text and anything that is not a whole number have none.
std::optional<int> cellValue(const QVariant& cell);
using DayCells = std::array<std::optional<int>, kStatusWindowDays>; // [0] is S1
// S1..S31 of the current row of a query that selected them.
DayCells readDayCells(const QSqlQuery& query);
// The same, for a select list that has S1..S31 in order from column firstColumn (0-based) on.
DayCells readDayCells(const QSqlQuery& query, int firstColumn);
// Sum of the cells that hold a number.
int sumOfCells(const DayCells& cells);
// The cells as a window shift by `days` leaves them: S i takes S (i + days), emptied past S31.
DayCells shiftedCells(const DayCells& cells, int days);

// ---- Day status, rate and run --------------------------------------------------------------------

enum class DayStatus : int { AllAbsent = 0, PartlyPresent = 1, AllPresent = 2 };
// From the day's absences and attendances; nullopt (NoLesson) when both are 0.
std::optional<DayStatus> dayStatusOf(int absences, int attendances);

// SGsur: 100 × attended ÷ divisor, "0.0". nullopt when the divisor is 0 (the stored rate then stays).
std::optional<QString> attendanceRateText(int attended, int divisor);

// renzoku: counting back from S31, the days whose cell is empty, not a number or 0, up to the first cell
// holding another number; 31 when no cell ends the run.
int trailingDaysWithoutAttendance(const DayCells& cells);

// ---- Lesson lists and tallies ------------------------------------------------------------------

// kbn of 科目別出欠状況データ.
enum class TallyKind : int { LessonList = 0, StudentTally = 1 };

// "shuseki1" .. "shuseki50" and "jigen1" .. "jigen50".
QString slotColumn(int slot);
QString periodColumn(int slot);
// "shuseki1" .. "shuseki50" and "jigen1" .. "jigen50" in order, and joined for a select list.
QStringList slotColumns();
QStringList periodColumns();
QString slotColumnList();
QString periodColumnList();

// A slot is filled when its shuseki is neither Null nor an empty text.
bool isFilledSlot(const QVariant& shuseki);
// A tally code, or a judgement as stored, counts as attended when it is filled and is not 0 (the number, or
// the text "0"): the update, the recount and the rebuild all count this way. A text such as "00" is not "0".
bool isAttendedCode(const QVariant& shuseki);

// The lesson key: the date text "yy/mm/dd" followed by the period as text; keys compare as text.
QString lessonKey(const QString& dateText, const QVariant& period);

struct ListedLesson {
    QString date; // "yy/mm/dd"
    QVariant period;
    QString key() const { return lessonKey(date, period); }
};
// The lessons of a lesson-list row (current row of a query that selected shuseki1..50 and jigen1..50):
// slots 1 .. m up to the first empty slot.
std::vector<ListedLesson> readLessonList(const QSqlQuery& query);

// ---- Reading the stored window start -------------------------------------------------------------

struct StoredWindowStart {
    bool rowsExist = false;     // some window row carries a start
    std::optional<QDate> date;  // its date; nullopt when rows exist but the value cannot be read
    QVariant value;             // as stored, to give new rows the very same value
};
// One row's Symd as a window start; rowsExist is false when the value carries none (Null or empty).
StoredWindowStart storedWindowStartOf(const QVariant& symd);
// The window start the two window tables are on, measured on the subject's own 出欠状況科目ファイル row
// when it has one, else on any row of either table that carries a start. Looks at one row, never a scan.
// No QSqlQuery may be pending on the connection (finish() it first).
StoredWindowStart readStoredWindowStart(const QSqlDatabase& attendance, const QString& subject = {});

} // namespace common::stats
