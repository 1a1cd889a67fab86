/*
 * Builds and saves one month of the school calendar kept in the カレンダー table. ShowMonth places each
 * day in a grid cell offset by its weekday, makes weekends holidays and other days school days,
 * then overrides them with stored KADO codes shown as captions. clickedKind gives the caption a
 * clicked cell switches to. SaveMonth writes every real day back in one transaction, where
 * kadoToStore keeps an unchanged day's original code. yearOf and monthOf check typed year and
 * month fields.
 */
#include "CalendarSheet.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace calendar {

namespace {

// The day as stored in ymd: "yyyy/MM/dd", which sorts and compares as a date on both engines.
QString dayText(const QDate& date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }

// Weekday numbers 1 and 7 are holidays; every other day is a school day.
QString generatedKind(const QDate& date)
{
    const int weekday = weekdayNumber(date);
    return weekday == 1 || weekday == 7 ? kHoliday : kSchoolDay;
}

} // namespace

// Null, non-numeric, and any number other than 0, 1 or 3, such as 2, all show as kMockExam.
QString dayKindCaption(const QVariant& kado)
{
    if (kado.isNull())
        return kMockExam;
    const std::optional<double> code = platform::values::toNumber(kado.toString());
    if (code && *code == 0)
        return kHoliday;
    if (code && *code == 1)
        return kSchoolDay;
    if (code && *code == 3)
        return kSpecialDay;
    return kMockExam;
}

// A school day flips to a holiday, and any other caption flips to a school day.
QString clickedKind(const QString& caption) { return caption == kSchoolDay ? kHoliday : kSchoolDay; }

int storedKind(const QString& caption) { return caption == kSchoolDay ? 1 : 0; }

// An unchanged code such as 3 or null keeps its read value, so only changed days store 1 or 0.
QVariant kadoToStore(const SheetCell& cell)
{
    if (cell.readKado && dayKindCaption(*cell.readKado) == cell.kind)
        return *cell.readKado;
    return storedKind(cell.kind);
}

// Qt counts Monday as 1 and Sunday as 7, so when kDaysPerWeek is 7, Sunday becomes 1 and Saturday
// 7.
int weekdayNumber(const QDate& date) { return date.dayOfWeek() % kDaysPerWeek + 1; }

// A month whose first day is a Wednesday (weekday 4) puts day 1 in cell 3 and day 10 in cell 12.
int cellOfDay(const QDate& date)
{
    return weekdayNumber(QDate(date.year(), date.month(), 1)) - 1 + date.day() - 1;
}

std::optional<int> yearOf(const QString& field)
{
    const std::optional<int> year = platform::values::toWholeNumber(field);
    if (!year || *year < 1000 || *year > 9999)
        return std::nullopt;
    return year;
}

std::optional<int> monthOf(const QString& field)
{
    const std::optional<int> month = platform::values::toWholeNumber(field);
    if (!month || *month < 1 || *month > 12)
        return std::nullopt;
    return month;
}

MonthSheet ShowMonth(const QSqlDatabase& master, int year, int month)
{
    MonthSheet sheet;
    sheet.year = year;
    sheet.month = month;
    const QDate first(year, month, 1);
    for (QDate day = first; day.month() == month; day = day.addDays(1))
        sheet.cells[cellOfDay(day)] = SheetCell{day.day(), generatedKind(day), std::nullopt};

    // The half-open range runs from the first of this month to the first of the next, compared as
    // text.
    QSqlQuery rows = platform::runSql(
        master, QStringLiteral("SELECT ymd, KADO FROM カレンダー WHERE ymd >= ? AND ymd < ? ORDER BY ymd"),
        {dayText(first), dayText(first.addMonths(1))});
    while (rows.next()) {
        const std::optional<QDate> day = platform::values::parseDate(platform::fieldText(rows, common::col::ymd));
        // Rows whose ymd fails to parse or falls outside the month are ignored.
        if (!day || day->year() != year || day->month() != month)
            continue;
        SheetCell& cell = sheet.cells[cellOfDay(*day)];
        cell.readKado = platform::field(rows, common::col::KADO);
        cell.kind = dayKindCaption(*cell.readKado);
    }
    return sheet;
}

void SaveMonth(const QSqlDatabase& master, const MonthSheet& sheet)
{
    platform::SqlTransaction transaction(master);
    QSqlQuery update = platform::prepareSql(master, QStringLiteral("UPDATE カレンダー SET YOUBI = ?, KADO = ? WHERE ymd = ?"));
    QSqlQuery insert =
        platform::prepareSql(master, QStringLiteral("INSERT INTO カレンダー (ymd, YOUBI, KADO) VALUES (?, ?, ?)"));
    for (const SheetCell& cell : sheet.cells) {
        // Cells with day 0 are skipped, as are day numbers that are not valid dates in the month.
        if (cell.day == 0)
            continue;
        const QDate date(sheet.year, sheet.month, cell.day);
        if (!date.isValid())
            continue;
        const int weekday = weekdayNumber(date);
        const QVariant kind = kadoToStore(cell);
        platform::execPrepared(update, {weekday, kind, dayText(date)});
        // When no row matched the day, a new row is inserted for it.
        if (update.numRowsAffected() == 0)
            platform::execPrepared(insert, {dayText(date), weekday, kind});
    }
    transaction.commit();
}

} // namespace calendar
