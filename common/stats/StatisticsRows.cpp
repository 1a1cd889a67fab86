/*
 * Implements the shared statistics helpers: telling summary-row codes from subject codes, turning
 * a stored Symd into a date and a lesson day into its index 1..31, naming the S, shuseki and jigen
 * columns, reading and judging day cells and lesson slots, and finding the window start already
 * stored. Column names are built once into function-local static arrays and looked up by number,
 * with a name built on the spot for numbers outside the range. Every cell reader goes through
 * cellValue, so all of them agree on what counts as a number. The stored start is read through
 * platform::NativeQuery, taking only the first row of each query.
 */
#include "StatisticsRows.h"

#include "platform/Database.h"
#include "platform/NativeStatements.h"
#include "platform/Values.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

namespace common::stats {

using platform::values::compareText;

bool isSubjectRow(const QString& kamoku)
{
    // Compares as text, so a code counts as a subject when it sorts before "99990" or after
    // "99995"; anything that sorts between them is treated as a summary code.
    return compareText(kamoku, kSummarySubjects.front()) < 0 || compareText(kamoku, kSummarySubjects.back()) > 0;
}

std::optional<int> summaryIndexOf(const QString& kamoku)
{
    if (isSubjectRow(kamoku))
        return std::nullopt;
    // Every code from "99990" to "99995" starts "9999" and has its index as the fifth character.
    return kamoku.at(4).unicode() - u'0';
}

std::optional<QDate> windowStartDate(const QVariant& symd)
{
    // Null and invalid values carry no start; valid date and date-time values are used directly,
    // and every other type is read as text.
    if (symd.isNull() || !symd.isValid())
        return std::nullopt;
    switch (symd.typeId()) {
    case QMetaType::QDate:
        return symd.toDate().isValid() ? std::optional<QDate>(symd.toDate()) : std::nullopt;
    case QMetaType::QDateTime:
        return symd.toDateTime().isValid() ? std::optional<QDate>(symd.toDateTime().date()) : std::nullopt;
    default:
        break;
    }
    QString text = symd.toString().trimmed();
    // A date value that went through a text column may carry a time of day: "2024-04-14T00:00:00".
    const auto timePart = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'T' || c == u' '; });
    // A separator at the very start is left alone, so such a text fails to parse rather than
    // becoming empty; with no separator the whole trimmed text is parsed.
    if (timePart != text.cbegin() && timePart != text.cend())
        text.truncate(timePart - text.cbegin());
    return platform::values::parseDate(text);
}

// Day 31 is lastDay itself, so the start lies 30 days earlier: a window ending on 31 May starts on
// 1 May.
QDate windowStartEndingOn(const QDate& lastDay) { return lastDay.addDays(-(kStatusWindowDays - 1)); }

QString windowStartText(const QDate& start) { return platform::values::toShortDate(start); }

int dayIndex(const QDate& windowStart, const QDate& day)
{
    // Counts from 1: with a start of 1 May, 1 May gives 1, 31 May gives 31 and 30 April gives 0,
    // which isDayInWindow rejects.
    return static_cast<int>(windowStart.daysTo(day)) + 1;
}

namespace {

// Column names made once: the statistics name a column for every cell they touch.
template <int Count>
std::array<QString, Count + 1> numberedNames(const char* prefix)
{
    // Slot 0 stays empty so that names[i] is the name for number i.
    std::array<QString, Count + 1> names;
    for (int i = 1; i <= Count; ++i)
        names[i] = QLatin1String(prefix) + QString::number(i);
    return names;
}

QString nameOf(const auto& names, int index, const char* prefix)
{
    // Numbers outside 1..Count, such as 0 or 32, get a name built on each call instead of an index
    // out of range.
    if (index >= 1 && index < static_cast<int>(names.size()))
        return names[index];
    return QLatin1String(prefix) + QString::number(index);
}

QStringList columnsOf(QString (*name)(int), int count)
{
    QStringList columns;
    for (int i = 1; i <= count; ++i)
        columns << name(i);
    return columns;
}

} // namespace

QString dayColumn(int index)
{
    // Built once on the first call; later calls only copy a stored name.
    static const auto names = numberedNames<kStatusWindowDays>("S");
    return nameOf(names, index, "S");
}

QStringList dayColumns() { return columnsOf(dayColumn, kStatusWindowDays); }
QString dayColumnList() { return dayColumns().join(QStringLiteral(", ")); }

std::optional<int> cellValue(const QVariant& cell)
{
    if (cell.isNull() || !cell.isValid())
        return std::nullopt;
    switch (cell.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return cell.toInt();
    case QMetaType::Double: {
        const double value = cell.toDouble();
        // A double counts only when it holds a whole number: 3.0 gives 3, while 2.5 gives none.
        if (value != static_cast<double>(static_cast<int>(value)))
            return std::nullopt;
        return static_cast<int>(value);
    }
    default:
        // Texts and every other type are judged by toWholeNumber on their text form.
        return platform::values::toWholeNumber(cell.toString());
    }
}

DayCells readDayCells(const QSqlQuery& query, int firstColumn)
{
    DayCells cells;
    // Positional: cell i comes from column firstColumn + i, so S1 must sit at firstColumn and the
    // rest must follow in order.
    for (int i = 0; i < kStatusWindowDays; ++i)
        cells[i] = cellValue(query.value(firstColumn + i));
    return cells;
}

DayCells readDayCells(const QSqlQuery& query)
{
    DayCells cells;
    // Looks each cell up by its column name, so the select list may hold the columns in any order.
    for (int i = 1; i <= kStatusWindowDays; ++i)
        cells[i - 1] = cellValue(platform::field(query, dayColumn(i)));
    return cells;
}

int sumOfCells(const DayCells& cells)
{
    int sum = 0;
    // Empty cells add 0.
    for (const auto& cell : cells)
        sum += cell.value_or(0);
    return sum;
}

DayCells shiftedCells(const DayCells& cells, int days)
{
    // Value-initialised, so every cell that no source cell reaches stays empty.
    DayCells shifted{};
    // With days 3, S1 takes S4 and S29..S31 stay empty; a negative days moves cells towards S31
    // instead and empties the first ones.
    for (int i = 0; i < kStatusWindowDays; ++i)
        if (i + days >= 0 && i + days < kStatusWindowDays)
            shifted[i] = cells[i + days];
    return shifted;
}

std::optional<DayStatus> dayStatusOf(int absences, int attendances)
{
    if (absences == 0 && attendances == 0)
        return std::nullopt;
    if (absences == 0)
        return DayStatus::AllPresent;
    if (attendances == 0)
        return DayStatus::AllAbsent;
    return DayStatus::PartlyPresent;
}

std::optional<QString> attendanceRateText(int attended, int divisor)
{
    if (divisor == 0)
        return std::nullopt;
    // For 7 attended out of 9, the value 77.77… goes to formatOneDecimal.
    return platform::values::formatOneDecimal(100.0 * attended / divisor);
}

int trailingDaysWithoutAttendance(const DayCells& cells)
{
    int run = 0;
    // Scans from S31 backwards: with S29 holding 1, S30 empty and S31 holding 0, the run is 2.
    for (int i = kStatusWindowDays - 1; i >= 0; --i) {
        if (cells[i].value_or(0) != 0)
            break;
        ++run;
    }
    return run;
}

QString slotColumn(int slot)
{
    static const auto names = numberedNames<kMaxLessonsPerSubject>("shuseki");
    return nameOf(names, slot, "shuseki");
}

QString periodColumn(int slot)
{
    static const auto names = numberedNames<kMaxLessonsPerSubject>("jigen");
    return nameOf(names, slot, "jigen");
}

QStringList slotColumns() { return columnsOf(slotColumn, kMaxLessonsPerSubject); }
QStringList periodColumns() { return columnsOf(periodColumn, kMaxLessonsPerSubject); }
QString slotColumnList() { return slotColumns().join(QStringLiteral(", ")); }
QString periodColumnList() { return periodColumns().join(QStringLiteral(", ")); }

bool isFilledSlot(const QVariant& shuseki)
{
    // Any value whose text form is empty, such as an empty string, counts as unfilled.
    return !shuseki.isNull() && shuseki.isValid() && !shuseki.toString().isEmpty();
}

bool isAttendedCode(const QVariant& shuseki)
{
    // The number 0 and the text "0" both give the text "0", so both count as not attended.
    return isFilledSlot(shuseki) && shuseki.toString() != QLatin1String("0");
}

QString lessonKey(const QString& dateText, const QVariant& period)
{
    // A Null period adds nothing: "24/04/14" with period 3 gives "24/04/143", and without a period
    // just "24/04/14".
    return dateText + (period.isNull() ? QString() : period.toString());
}

std::vector<ListedLesson> readLessonList(const QSqlQuery& query)
{
    std::vector<ListedLesson> lessons;
    for (int i = 1; i <= kMaxLessonsPerSubject; ++i) {
        const QVariant date = platform::field(query, slotColumn(i));
        // Stops at the first unfilled slot, so a filled slot that follows a gap is not read.
        if (!isFilledSlot(date))
            break;
        lessons.push_back({date.toString(), platform::field(query, periodColumn(i))});
    }
    return lessons;
}

StoredWindowStart storedWindowStartOf(const QVariant& symd)
{
    StoredWindowStart start;
    // Null, invalid or blank text leaves rowsExist false and date empty.
    if (!symd.isValid() || symd.isNull() || symd.toString().trimmed().isEmpty())
        return start;
    start.rowsExist = true;
    // The raw value is kept alongside its date, and the date may still be nullopt when the text
    // cannot be parsed.
    start.value = symd;
    start.date = windowStartDate(symd);
    return start;
}

StoredWindowStart readStoredWindowStart(const QSqlDatabase& attendance, const QString& subject)
{
    // Read through the engine's own client: one round trip each, where Qt's driver for a server takes three
    // (prepare, run, deallocate), and this runs for every lesson authenticated.
    const auto firstStart = [&](const QString& sql, const QVariantList& values) {
        platform::NativeQuery query(attendance, sql, values);
        // Only the first row counts; when there is no row, the invalid QVariant reads as no start.
        return storedWindowStartOf(query.next() ? query.value(0) : QVariant());
    };
    // A Null subject skips the subject's own row.
    if (!subject.isNull()) {
        const StoredWindowStart own =
            firstStart(QStringLiteral("SELECT Symd FROM %1 WHERE Jkamoku = ?").arg(kSubjectWindowTable), {subject});
        // An own row whose Symd is Null or blank does not count, and the search goes on to the
        // other rows.
        if (own.rowsExist)
            return own;
    }
    // Rows the rebuild adds for registrations carry no start; any other row has the common one.
    for (const QString& table : {kSubjectWindowTable, kStudentWindowTable}) {
        // LIMIT 1 without an order takes any row that has a start. A row holding an empty text
        // passes IS NOT NULL but yields rowsExist false, so the next table is tried.
        const StoredWindowStart any =
            firstStart(QStringLiteral("SELECT Symd FROM %1 WHERE Symd IS NOT NULL LIMIT 1").arg(table), {});
        if (any.rowsExist)
            return any;
    }
    // Neither table has a start, so the default is returned with rowsExist false.
    return {};
}

} // namespace common::stats
