#include "DayRecount.h"
#include "StatisticsRows.h"
#include "platform/Database.h"

#include <array>

namespace common {

using namespace common::stats;

void RecountStudentDay(const QSqlDatabase& attendance, const QString& studentNo, int dayIndex)
{
    if (!isDayInWindow(dayIndex))
        return;
    const QString cell = dayColumn(dayIndex);

    // The day's judgements of every subject of the student, counted as the incremental update counts them.
    std::array<int, kSummaryRowCount> counts{};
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
            if (const std::optional<int> index = summaryIndexOf(kamoku)) {
                if (*index >= 0 && *index < kSummaryRowCount && kamoku == kSummarySubjects[*index]) {
                    present[*index] = true;
                    summaryCells[*index] = cells;
                }
                continue;
            }
            const std::optional<int> code = cells[dayIndex - 1];
            if (!code || *code < 0 || *code > 4)
                continue;
            ++counts[*code];
            if (*code > 1)
                ++counts[static_cast<int>(SummaryRow::AttendanceCount)];
        }
    }

    const auto numberOrNull = [](std::optional<int> value) {
        return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
    };
    for (int t = 0; t < static_cast<int>(SummaryRow::DaySummary); ++t) {
        const std::optional<int> value = counts[t] >= 1 ? std::optional<int>(counts[t]) : std::nullopt;
        summaryCells[t][dayIndex - 1] = value;
        if (present[t])
            platform::runSql(attendance,
                             QStringLiteral("UPDATE %1 SET %2 = ? WHERE gno = ? AND kamoku = ?")
                                 .arg(kStudentWindowTable, cell),
                             {numberOrNull(value), studentNo, kSummarySubjects[t]});
    }

    const int daySummary = static_cast<int>(SummaryRow::DaySummary);
    if (!present[daySummary])
        return;
    const int absences = counts[static_cast<int>(SummaryRow::AbsenceCount)];
    const int attendances = counts[static_cast<int>(SummaryRow::AttendanceCount)];
    const std::optional<DayStatus> status = dayStatusOf(absences, attendances);
    summaryCells[daySummary][dayIndex - 1] =
        status ? std::optional<int>(static_cast<int>(*status)) : std::nullopt;
    const int attended = sumOfCells(summaryCells[static_cast<int>(SummaryRow::AttendanceCount)]);
    const int divisor = attended + sumOfCells(summaryCells[static_cast<int>(SummaryRow::AbsenceCount)]);
    const std::optional<QString> rate = attendanceRateText(attended, divisor);
    platform::runSql(attendance,
                     QStringLiteral("UPDATE %1 SET %2 = ?, SGsur = ?, renzoku = ? WHERE gno = ? AND kamoku = ?")
                         .arg(kStudentWindowTable, cell),
                     {numberOrNull(summaryCells[daySummary][dayIndex - 1]),
                      rate ? QVariant(*rate) : QVariant(QMetaType::fromType<QString>()),
                      trailingDaysWithoutAttendance(summaryCells[daySummary]), studentNo,
                      kSummarySubjects[daySummary]});
}

} // namespace common
