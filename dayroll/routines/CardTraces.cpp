#include "CardTraces.h"
#include "common/Judgement.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include "platform/Values.h"

#include <algorithm>

namespace dayroll {

using namespace common::stats;

namespace {

bool holdsNoDay(const DayCells& cells)
{
    return std::none_of(cells.begin(), cells.end(), [](const auto& cell) { return cell.has_value(); });
}

void forgetSubjectRows(const QSqlDatabase& attendance, const QString& subject, const QString& cardNo)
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
        if (row.next())
            windowEmpty = holdsNoDay(readDayCells(row, 0));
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

void forgetSummaryRows(const QSqlDatabase& attendance, const QString& cardNo)
{
    // A lesson of the window the card still has keeps all six rows, as its judgement once added them.
    const QDate today = platform::Clock::today();
    if (platform::scalarSql(attendance,
                            QStringLiteral("SELECT COUNT(*) FROM 出席認証データ WHERE Sgno = ? AND Sdate >= ? AND Sdate <= ?"),
                            {cardNo, windowStartText(windowStartEndingOn(today)), platform::values::toShortDate(today)})
            .toInt() > 0)
        return;

    QStringList empty;
    {
        QSqlQuery rows = platform::runSql(
            attendance,
            QStringLiteral("SELECT kamoku, %1 FROM %2 WHERE gno = ? AND kamoku IN (?, ?, ?, ?, ?, ?)")
                .arg(dayColumnList(), kStudentWindowTable),
            QVariantList{cardNo} + QVariantList(kSummarySubjects.begin(), kSummarySubjects.end()));
        while (rows.next())
            if (holdsNoDay(readDayCells(rows, 1)))
                empty << rows.value(0).toString();
    }
    for (const QString& kamoku : empty)
        platform::runSql(attendance, QStringLiteral("DELETE FROM %1 WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable),
                         {cardNo, kamoku});
}

} // namespace

void ForgetEmptyRowsOfCard(const QSqlDatabase& attendance, const QString& subject, const QString& cardNo)
{
    forgetSubjectRows(attendance, subject, cardNo);
    // A teacher's card has no statistics of its own.
    if (!common::isTeacherCard(cardNo))
        forgetSummaryRows(attendance, cardNo);
}

} // namespace dayroll
