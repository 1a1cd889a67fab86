#include "LessonRevert.h"
#include "CardTraces.h"
#include "common/AttendanceRows.h"
#include "common/Judgement.h"
#include "common/stats/AttendanceStatus.h"
#include "common/stats/DayRecount.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

#include <algorithm>
#include <vector>

namespace dayroll {

namespace {

using namespace common::stats;

QStringList withdraw(const QSqlDatabase& attendance, const LessonKey& lesson, const QString& student, QVariant judgement)
{
    return common::UpdateAttendanceStatus(attendance, common::StatusUpdateMode::WithdrawJudgement, student,
                                          lesson.subject, lesson.date, lesson.period, judgement);
}

// Students whose tally still holds a judgement for the lesson (kept by another writer for someone without
// an authenticated row): the lesson stays listed while any does.
QStringList remainingTallyHolders(const QSqlDatabase& attendance, const LessonKey& lesson)
{
    std::optional<int> slot;
    {
        QSqlQuery list = platform::runSql(attendance,
                                          QStringLiteral("SELECT %1, %2 FROM %3 WHERE kamoku = ? AND kbn = ?")
                                              .arg(slotColumnList(), periodColumnList(), kLessonTallyTable),
                                          {lesson.subject, static_cast<int>(TallyKind::LessonList)});
        if (!list.next())
            return {};
        const QString key = lessonKey(lesson.date, lesson.period);
        const std::vector<ListedLesson> lessons = readLessonList(list);
        for (size_t i = 0; i < lessons.size(); ++i)
            if (lessons[i].key() == key)
                slot = static_cast<int>(i) + 1;
    }
    if (!slot)
        return {};
    QSqlQuery holders = platform::runSql(
        attendance,
        QStringLiteral("SELECT Gno FROM %1 WHERE kamoku = ? AND kbn = ? AND %2 IS NOT NULL AND %2 <> '' ORDER BY Gno")
            .arg(kLessonTallyTable, slotColumn(*slot)),
        {lesson.subject, static_cast<int>(TallyKind::StudentTally)});
    QStringList students;
    while (holders.next())
        students << holders.value(0).toString();
    return students;
}

// The times a row holds, as times of day; texts that are no time (a hand-made row's '') hold none.
void collectTimes(const QVariant& entry, const QVariant& exit, std::vector<QTime>& times)
{
    for (const QVariant& value : {entry, exit})
        if (const auto time = platform::values::parseTime(value.toString().trimmed()))
            times.push_back(*time);
}

// The row taken back, merged with the raw rows of the card and lesson that touches taken in after the
// authentication left: it spans from the earliest to the latest of all their times, and is judged
// again from them as a touch is judged. The latest time is an exit only when it lies after the period's
// start (an earlier one is one more touch on the way in). Outside every period the judgement stays.
common::AttendanceRow mergedRow(const common::AppContext& context, const LessonKey& lesson, common::AttendanceRow row,
                    const std::vector<std::pair<QVariant, QVariant>>& later)
{
    std::vector<QTime> times;
    collectTimes(row.entry, row.exit, times);
    for (const auto& [entry, exit] : later)
        collectTimes(entry, exit, times);
    if (times.empty())
        return row;
    const auto [first, last] = std::minmax_element(times.begin(), times.end());
    const bool judged = lesson.period >= 1 && lesson.period <= common::kMaxPeriods;
    const QTime start = judged ? context.periods.start[lesson.period] : QTime(0, 0, 0);
    const bool exitTime = *last > *first && (!judged || *last > start);
    row.entry = platform::values::toTimeText(*first);
    row.exit = exitTime ? platform::values::toTimeText(*last) : QStringLiteral("");
    if (judged) {
        const int code = common::judgementOfTimes(row.entry.toString(), row.exit.toString(), start);
        row.judgement = code;
        row.judgementText = common::judgementText(code);
    }
    return row;
}

// The row goes back to 出席データ as the one raw row of its card and lesson, taking in the touches of any
// raw row already there.
void putBackRawRow(const common::AppContext& context, const LessonKey& lesson, const common::AttendanceRow& row)
{
    const QSqlDatabase& attendance = context.attendance;
    const QVariantList key{row.cardNo, lesson.date, lesson.period, lesson.subject};
    const QString where = QStringLiteral("WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?");
    std::vector<std::pair<QVariant, QVariant>> later;
    {
        QSqlQuery raw = platform::runSql(attendance, QStringLiteral("SELECT Stime, Etime FROM 出席データ ") + where, key);
        while (raw.next())
            later.emplace_back(platform::field(raw, common::col::Stime), platform::field(raw, common::col::Etime));
    }
    const common::AttendanceRow back = later.empty() ? row : mergedRow(context, lesson, row, later);
    if (!later.empty())
        platform::runSql(attendance, QStringLiteral("DELETE FROM 出席データ ") + where, key);
    platform::runSql(attendance,
                     QStringLiteral("INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku, Shantei, ShanteiN, Stime, Etime) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     key + QVariantList{back.judgement, back.judgementText, back.entry, back.exit});
}

} // namespace

int RevertPeriod(const common::AppContext& context, const LessonKey& lesson)
{
    const QSqlDatabase& attendance = context.attendance;
    platform::DeferredMessages told; // the statistics update's messages, once the unit of work has ended
    platform::SqlTransaction work(attendance);
    const std::vector<common::AttendanceRow> rows = common::readLessonRows(attendance, QStringLiteral("出席認証データ"), lesson);
    if (rows.empty())
        return 0;

    for (const common::AttendanceRow& row : rows)
        if (!common::isTeacherCard(row.cardNo))
            told.add(withdraw(attendance, lesson, row.cardNo, row.judgement));
    for (const QString& student : remainingTallyHolders(attendance, lesson))
        told.add(withdraw(attendance, lesson, student, QVariant()));

    for (const common::AttendanceRow& row : rows)
        putBackRawRow(context, lesson, row);
    platform::runSql(attendance,
                     QStringLiteral("DELETE FROM 出席認証データ WHERE Sdate = ? AND Skamoku = ? AND Sjigen = ?"),
                     {lesson.date, lesson.subject, lesson.period});
    QStringList cards;
    for (const common::AttendanceRow& row : rows)
        cards << row.cardNo;
    // Withdrawing leaves the lesson behind as an absence in the day windows.
    common::ResetSubjectDay(attendance, lesson.subject, lesson.date, cards);
    ForgetRowsLeftEmpty(attendance, lesson, cards);
    work.commit();
    return static_cast<int>(rows.size());
}

} // namespace dayroll
