#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

// The month sheet of カレンダー: 42 day cells (six weeks, Sunday first) and the days' kinds in カレンダー.
namespace calendar {

constexpr int kSheetCells = 42;
constexpr int kDaysPerWeek = 7;

// The captions of the DayKind codes of KADO.
inline const QString kHoliday = QStringLiteral("休日");   // 0
inline const QString kSchoolDay = QStringLiteral("登校"); // 1
inline const QString kSpecialDay = QStringLiteral("特殊"); // 3
inline const QString kMockExam = QStringLiteral("模試");  // any other value, Null included

// The caption a stored KADO shows.
QString dayKindCaption(const QVariant& kado);
// What a click on a kind box makes of its caption: 登校 becomes 休日, anything else (empty too) 登校.
QString clickedKind(const QString& caption);
// The code a caption is stored as: 1 for 登校, 0 for everything else.
int storedKind(const QString& caption);

// WeekdayNumber: 1 Sunday to 7 Saturday.
int weekdayNumber(const QDate& date);
// The cell of a day of its month: (WeekdayNumber of the 1st − 1) + (day − 1).
int cellOfDay(const QDate& date);

// The year field: a four-digit whole number. The month field: a whole number from 1 to 12.
std::optional<int> yearOf(const QString& field);
std::optional<int> monthOf(const QString& field);

struct SheetCell {
    int day = 0;     // 0: the cell is outside the month
    QString kind;    // a DayKind caption
    // KADO as read for the day (Null included); none when the day had no row. A day still showing the
    // caption of this code is stored with it again, so a save never turns 特殊 or 模試 into 休日.
    std::optional<QVariant> readKado;
};

// The KADO a day is saved with: the code read for it while it still shows that code's caption, otherwise
// storedKind of what it shows.
QVariant kadoToStore(const SheetCell& cell);

struct MonthSheet {
    int year = 0;
    int month = 0;
    std::array<SheetCell, kSheetCells> cells{};
};

// ShowMonth: the month's days in their weekday cells with their stored kinds. A day without a stored row
// gets the generated kind (Saturday and Sunday 休日, every other day 登校), so a month never stored is the
// generated month. Every day stands in its own cell whatever the stored rows hold, so odd data (gaps,
// several rows for one day, a wrong YOUBI) can neither shift the month nor reach beyond the sheet.
MonthSheet ShowMonth(const QSqlDatabase& master, int year, int month);

// The save: one row per day of the sheet's month (cells with a day number), added when missing, with
// YOUBI and KADO (kadoToStore) written again; several rows of one day are all set. No row is deleted.
// One transaction: a failure stores none of the month. Throws platform::Failure.
void SaveMonth(const QSqlDatabase& master, const MonthSheet& sheet);

} // namespace calendar
