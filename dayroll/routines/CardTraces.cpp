#include "CardTraces.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"

#include <algorithm>

namespace dayroll {

using namespace common::stats;

void ForgetEmptyRowsOfUnregisteredCard(const QSqlDatabase& attendance, const QString& subject, const QString& cardNo)
{
    if (platform::scalarSql(attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Gno = ? AND Kamoku = ?"),
                            {cardNo, subject})
            .toInt() > 0)
        return;

    bool windowEmpty = false;
    {
        QSqlQuery row = platform::runSql(
            attendance, QStringLiteral("SELECT %1 FROM %2 WHERE gno = ? AND kamoku = ?").arg(dayColumnList(), kStudentWindowTable),
            {cardNo, subject});
        if (row.next()) {
            const DayCells cells = readDayCells(row, 0);
            windowEmpty = std::none_of(cells.begin(), cells.end(), [](const auto& cell) { return cell.has_value(); });
        }
    }
    if (windowEmpty)
        platform::runSql(attendance, QStringLiteral("DELETE FROM %1 WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable),
                         {cardNo, subject});

    bool tallyEmpty = false;
    {
        QSqlQuery row = platform::runSql(
            attendance,
            QStringLiteral("SELECT %1 FROM %2 WHERE kamoku = ? AND kbn = ? AND Gno = ?").arg(slotColumnList(), kLessonTallyTable),
            {subject, static_cast<int>(TallyKind::StudentTally), cardNo});
        if (row.next()) {
            tallyEmpty = true;
            for (int slot = 1; slot <= kMaxLessonsPerSubject; ++slot)
                tallyEmpty = tallyEmpty && !isFilledSlot(platform::field(row, slotColumn(slot)));
        }
    }
    if (tallyEmpty)
        platform::runSql(attendance,
                         QStringLiteral("DELETE FROM %1 WHERE kamoku = ? AND kbn = ? AND Gno = ?").arg(kLessonTallyTable),
                         {subject, static_cast<int>(TallyKind::StudentTally), cardNo});
}

} // namespace dayroll
