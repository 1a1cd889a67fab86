/*
 * Rebuilds one day of a student's summary rows, and resets a subject's cells for one lesson day
 * after judgements of that day are taken back. ResetSubjectDay reads the subject's authenticated
 * rows of the day and decides each student's cell. It writes the changed cells, then calls
 * RecountStudentDay for each affected student so that his summary rows count what his cells now
 * hold. Last, it marks the subject's own cell as held or empty. storedDayIndex places a date on
 * the 1..31 cells of the stored window. Each query is read to its end before the next statement
 * runs.
 */
#include "DayRecount.h"
#include "StatisticsRows.h"
#include "StatisticsRules.h"
#include "common/Judgement.h"
#include "platform/Database.h"
#include "platform/Values.h"

#include <QHash>
#include <array>
#include <vector>

namespace common {

using namespace common::stats;

void RecountStudentDay(const QSqlDatabase& attendance, const QString& studentNo, int dayIndex)
{
    // An index outside the window changes nothing, and this check keeps the dayIndex - 1 lookups
    // below inside the 31-cell arrays.
    if (!isDayInWindow(dayIndex))
        return;
    const QString cell = dayColumn(dayIndex);

    // The day's judgements of every subject of the student, counted as the incremental update counts them.
    DayCounts counts{};
    // present records which summary rows the student has, since rows he lacks are skipped and
    // never inserted; summaryCells keeps their whole windows for the rate and the run below.
    std::array<bool, kSummaryRowCount> present{};
    std::array<DayCells, kSummaryRowCount> summaryCells{};
    {
        QSqlQuery rows = platform::runSql(
            attendance,
            QStringLiteral("SELECT kamoku, %1 FROM %2 WHERE gno = ?").arg(dayColumnList(), kStudentWindowTable),
            {studentNo});
        while (rows.next()) {
            const QString kamoku = rows.value(0).toString();
            const DayCells cells = readDayCells(rows, 1);
            // Summary rows are set aside and never counted as lessons; the bounds and name check
            // keeps only an index that names exactly this row.
            if (const std::optional<int> index = summaryIndexOf(kamoku)) {
                if (*index >= 0 && *index < kSummaryRowCount && kamoku == kSummarySubjects[*index]) {
                    present[*index] = true;
                    summaryCells[*index] = cells;
                }
                continue;
            }
            // Only a filled cell of the day counts; a Null cell adds nothing.
            if (const std::optional<int> code = cells[dayIndex - 1])
                countJudgement(counts, *code);
        }
    }

    // The new count goes into summaryCells even for a row the student lacks, so the rate below
    // always sees this day's value.
    for (int t = 0; t < static_cast<int>(SummaryRow::DaySummary); ++t) {
        const std::optional<int> value = summaryCountCell(counts[t]);
        summaryCells[t][dayIndex - 1] = value;
        if (present[t])
            platform::runSql(attendance,
                             QStringLiteral("UPDATE %1 SET %2 = ? WHERE gno = ? AND kamoku = ?")
                                 .arg(kStudentWindowTable, cell),
                             {numberOrNull(value), studentNo, kSummarySubjects[t]});
    }

    const int daySummary = static_cast<int>(SummaryRow::DaySummary);
    // Without the day-summary row there is nowhere to store the status, the rate or the run, so
    // the recount ends after the counts.
    if (!present[daySummary])
        return;
    const int absent = static_cast<int>(SummaryRow::AbsenceCount);
    const int attended = static_cast<int>(SummaryRow::AttendanceCount);
    // The rate is taken over the full windows of the absence and attendance rows, and the run from
    // the day-summary window once this day's cell has been replaced.
    summaryCells[daySummary][dayIndex - 1] = daySummaryCell(counts[absent], counts[attended]);
    const std::optional<QString> rate = summaryRateText(summaryCells[absent], summaryCells[attended]);
    platform::runSql(attendance,
                     QStringLiteral("UPDATE %1 SET %2 = ?, SGsur = ?, renzoku = ? WHERE gno = ? AND kamoku = ?")
                         .arg(kStudentWindowTable, cell),
                     {numberOrNull(summaryCells[daySummary][dayIndex - 1]),
                      rate ? QVariant(*rate) : QVariant(QMetaType::fromType<QString>()),
                      trailingDaysWithoutAttendance(summaryCells[daySummary]), studentNo,
                      kSummarySubjects[daySummary]});
}

std::optional<int> storedDayIndex(const QSqlDatabase& attendance, const QString& subject, const QDate& day)
{
    // The day windows only ever held the 31 days ending today.
    if (!isInTodaysWindow(day, platform::Clock::today()))
        return std::nullopt;
    // Without a stored window start for the subject there is no cell to place the day on.
    const StoredWindowStart stored = readStoredWindowStart(attendance, subject);
    if (!stored.date)
        return std::nullopt;
    const int n = dayIndex(*stored.date, day);
    return isDayInWindow(n) ? std::optional<int>(n) : std::nullopt;
}

void ResetSubjectDay(const QSqlDatabase& attendance, const QString& subject, const QString& date,
                     const QStringList& takenBack)
{
    const auto lessonDate = platform::values::parseDate(date);
    // An unparsable date, or a day without a stored cell, leaves every row unchanged.
    const std::optional<int> day = lessonDate ? storedDayIndex(attendance, subject, *lessonDate) : std::nullopt;
    if (!day)
        return;
    const int n = *day;
    const QString cell = dayColumn(n);

    // The subject's lessons of the day; a student's later period wins, as it was applied last.
    QHash<QString, int> kept;
    bool held = false;
    {
        QSqlQuery lessons = platform::runSql(attendance,
                                             QStringLiteral("SELECT Sgno, Shantei FROM 出席認証データ "
                                                            "WHERE Sdate = ? AND Skamoku = ? ORDER BY Sjigen"),
                                             {date, subject});
        while (lessons.next()) {
            const QString card = lessons.value(0).toString();
            // Teacher cards neither mark the lesson as held nor get a cell.
            if (isTeacherCard(card))
                continue;
            held = true;
            if (const auto code = cellValue(lessons.value(1)))
                kept.insert(card, *code);
        }
    }

    struct Change {
        QString student;
        std::optional<int> value;
        bool changed = false;
    };
    std::vector<Change> onTheDay;
    {
        // Read first: a statement run while another is still being read would cut that one short.
        std::vector<std::pair<QString, std::optional<int>>> cells;
        {
            QSqlQuery rows = platform::runSql(
                attendance, QStringLiteral("SELECT gno, %1 FROM %2 WHERE kamoku = ?").arg(cell, kStudentWindowTable),
                {subject});
            while (rows.next())
                cells.emplace_back(rows.value(0).toString(), cellValue(rows.value(1)));
        }
        for (const auto& [student, old] : cells) {
            // The day's kept judgement comes first. Otherwise, if the lesson was held, an existing
            // absence fill stays unless his card was taken back, and a registration makes the cell
            // an absence. Failing all of these, the cell is emptied.
            std::optional<int> now;
            if (kept.contains(student))
                now = kept.value(student);
            else if (held && old == 0 && !takenBack.contains(student))
                now = 0; // filled in for his lesson of the day before, or he is registered
            else if (held && platform::scalarSql(attendance,
                                                 QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Gno = ? AND Kamoku = ?"),
                                                 {student, subject})
                                     .toInt() > 0)
                now = 0;
            // old || now tests whether a value is present, so a stored 0 still counts; students
            // with no value before or after are left out.
            if (old || now)
                onTheDay.push_back({student, now, now != old});
        }
    }
    // The writes run only after the read above is finished, and each recount follows the student's
    // own cell write so that it sees the new value.
    for (const Change& student : onTheDay) {
        if (student.changed)
            platform::runSql(attendance,
                             QStringLiteral("UPDATE %1 SET %2 = ? WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable, cell),
                             {numberOrNull(student.value), student.student, subject});
        // Also where his cell stays: an absence fill counts one absence for all the day's lessons it fills.
        RecountStudentDay(attendance, student.student, n);
    }
    // The subject's own cell is 1 when any student row made the lesson held, and Null otherwise.
    platform::runSql(attendance,
                     QStringLiteral("UPDATE %1 SET %2 = ? WHERE Jkamoku = ?").arg(kSubjectWindowTable, cell),
                     {held ? QVariant(1) : QVariant(QMetaType::fromType<int>()), subject});
}

} // namespace common
