#include "StatisticsUpdater.h"
#include <limits>

#include "StatisticsRows.h"
#include "StatisticsRules.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include "platform/Values.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

namespace common::stats {

namespace {

using platform::values::compareText;

const QString kSummaryMismatch = QStringLiteral("error 0001");
const QString kSubjectRowMissing = QStringLiteral("system error 003");
const QString kLessonNotListed = QStringLiteral("科目別出欠状況データが更新されませんでした!");



// One summary row of the student as it is being rewritten.
struct SummaryRowState {
    QString kamoku;
    int index = 0;
    DayCells cells{};
};

} // namespace

StatisticsUpdater::StatisticsUpdater(QSqlDatabase attendance) : m_db(std::move(attendance)) {}

QSqlQuery& StatisticsUpdater::run(const QString& sql, const QVariantList& values)
{
    // Prepared once per connection, not per object: an authentication updates one student at a time
    // through UpdateAttendanceStatus, and preparing a dozen statements per student cost more than running them.
    QSqlQuery& query = platform::cachedStatement(m_db, sql);
    platform::execPrepared(query, values);
    return query;
}

void StatisticsUpdater::updateAttendanceStatus(StatusUpdateMode mode, const QString& studentNo,
                                               const QString& subject, const QString& date, int period,
                                               QVariant& judgement)
{
    const QDate lessonDate = lessonDateOf(date);
    const std::optional<int> code =
        mode == StatusUpdateMode::ApplyJudgement ? judgementCode(judgement) : std::optional<int>(0);
    // A withdrawn lesson counts as an absence; the caller's variable says so afterwards.
    if (mode == StatusUpdateMode::WithdrawJudgement)
        judgement = 0;

    if (!updateDayWindow(mode, studentNo, subject, lessonDate, code))
        return;
    updateLessonTally(mode, studentNo, subject, platform::values::toShortDate(lessonDate), period, code);
}

// ---- Day windows ---------------------------------------------------------------------------------

void StatisticsUpdater::shiftWindows(int days, const QVariant& newStart)
{
    shiftWindowRows(m_db, days, newStart);
}

bool StatisticsUpdater::updateDayWindow(StatusUpdateMode mode, const QString& studentNo, const QString& subject,
                                        const QDate& lessonDate, std::optional<int> judgement)
{
    const QDate today = platform::Clock::today();
    if (!isInTodaysWindow(lessonDate, today))
        return true; // tallies only

    // The subject's own window row: the start to measure on, and the days it had a lesson.
    QSqlQuery& subjectRow = run(QStringLiteral("SELECT Symd, %1 FROM %2 WHERE Jkamoku = ?")
                                    .arg(dayColumnList(), kSubjectWindowTable),
                                {subject});
    const bool subjectRowExisted = subjectRow.next();
    const QVariant ownStart = subjectRowExisted ? subjectRow.value(0) : QVariant();
    DayCells subjectCells = subjectRowExisted ? readDayCells(subjectRow, 1) : DayCells{};
    subjectRow.finish();
    StoredWindowStart stored = storedWindowStartOf(ownStart);
    if (!stored.rowsExist)
        stored = readStoredWindowStart(m_db); // a new subject is measured on the rows already there

    const WindowPlacement placement = placeOnWindow(stored, lessonDate, today);
    if (!placement.hasDay)
        return true;
    const int n = placement.day;
    const QVariant& startValue = placement.startValue;
    if (placement.shift > 0) {
        shiftWindows(placement.shift, startValue);
        subjectCells = shiftedCells(subjectCells, placement.shift);
    }

    const QString cellN = dayColumn(n);

    // The subject had a lesson on the day.
    if (!subjectRowExisted)
        run(QStringLiteral("INSERT INTO %1 (Jkamoku, Symd, %2) VALUES (?, ?, ?)").arg(kSubjectWindowTable, cellN),
            {subject, startValue, 1});
    else if (subjectCells[n - 1] != 1)
        run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Jkamoku = ?").arg(kSubjectWindowTable, cellN), {1, subject});

    // The student's subject cell.
    QSqlQuery& ownRow = run(
        QStringLiteral("SELECT %1 FROM %2 WHERE gno = ? AND kamoku = ?").arg(cellN, kStudentWindowTable),
        {studentNo, subject});
    const bool ownRowExisted = ownRow.next();
    // Codes as plain numbers, kNoCode for none: GCC cannot follow an optional through the counting below.
    const int old = ownRowExisted ? cellValue(ownRow.value(0)).value_or(kNoCode) : kNoCode;
    ownRow.finish();
    const int now = mode == StatusUpdateMode::WithdrawJudgement ? 0 : judgement.value_or(kNoCode);
    if (!ownRowExisted)
        run(QStringLiteral("INSERT INTO %1 (gno, kamoku, Symd, %2) VALUES (?, ?, ?, ?)").arg(kStudentWindowTable, cellN),
            {studentNo, subject, startValue, codeOrNull(now)});
    else if (old != now)
        run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable, cellN),
            {codeOrNull(now), studentNo, subject});

    // The day's counts as his summary rows hold them.
    std::vector<SummaryRowState> rows;
    QSqlQuery& summary =
        run(QStringLiteral("SELECT kamoku, %1 FROM %2 WHERE gno = ? AND kamoku >= ? AND kamoku <= ? ORDER BY kamoku")
                .arg(dayColumnList(), kStudentWindowTable),
            {studentNo, kSummarySubjects.front(), kSummarySubjects.back()});
    while (summary.next()) {
        SummaryRowState row;
        row.kamoku = summary.value(0).toString();
        row.index = summaryIndexOf(row.kamoku).value_or(0);
        row.cells = readDayCells(summary, 1);
        rows.push_back(row);
    }
    summary.finish();

    DayCounts counts{};
    for (const SummaryRowState& row : rows)
        counts[row.index] = row.cells[n - 1].value_or(0);
    // The cell held one judgement; the new one takes its place in the counts.
    moveJudgement(counts, old, now, !rows.empty());

    // A student new to the summary rows, judged on day 30: where his subject had a lesson on day 31,
    // that day counts as his absence.
    const auto hasRow = [&rows](int index) {
        return std::any_of(rows.begin(), rows.end(), [index](const SummaryRowState& row) {
            return row.kamoku == kSummarySubjects[index];
        });
    };
    std::vector<int> filledDays;
    if (mayFillAbsences(n, hasRow(0))) {
        QSqlQuery& own = run(QStringLiteral("SELECT %1 FROM %2 WHERE gno = ? AND kamoku = ?")
                                 .arg(dayColumnList(), kStudentWindowTable),
                             {studentNo, subject});
        const bool found = own.next();
        const DayCells ownCells = found ? readDayCells(own, 0) : DayCells{};
        own.finish();
        if (!found) {
            m_notices << kSubjectRowMissing;
            return false;
        }
        filledDays = absenceFillDays(n, false, subjectCells, ownCells);
        for (int day : filledDays)
            run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable, dayColumn(day)),
                {0, studentNo, subject});
    }

    // Every student has all six summary rows.
    for (int t = 0; t < kSummaryRowCount; ++t) {
        if (hasRow(t))
            continue;
        SummaryRowState row;
        row.kamoku = kSummarySubjects[t];
        row.index = t;
        QStringList columns{QStringLiteral("gno"), QStringLiteral("kamoku"), QStringLiteral("Symd")};
        QVariantList values{studentNo, row.kamoku, startValue};
        if (const std::optional<int> filled = filledSummaryCell(t)) {
            for (int day : filledDays) {
                row.cells[day - 1] = filled;
                columns << dayColumn(day);
                values << *filled;
            }
        }
        run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(kStudentWindowTable, columns.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            values);
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [](const SummaryRowState& a, const SummaryRowState& b) {
        return compareText(a.kamoku, b.kamoku) < 0;
    });

    // Write the day into rows "99990" .. "99995", in this order; the rate and the run on "99995".
    int expected = 0;
    for (SummaryRowState& row : rows) {
        if (expected >= kSummaryRowCount || row.kamoku != kSummarySubjects[expected]) {
            m_notices << kSummaryMismatch;
            return false;
        }
        if (expected < static_cast<int>(SummaryRow::DaySummary)) {
            const std::optional<int> value = summaryCountCell(counts[expected]);
            if (row.cells[n - 1] != value) {
                row.cells[n - 1] = value;
                run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable, cellN),
                    {numberOrNull(value), studentNo, row.kamoku});
            }
        } else {
            // Rows 99990 .. 99994 came before, in order, and hold the day already.
            row.cells[n - 1] = daySummaryCell(counts[0], counts[1]);
            const int streak = trailingDaysWithoutAttendance(row.cells);
            if (const auto rate = summaryRateText(rows[0].cells, rows[1].cells))
                run(QStringLiteral("UPDATE %1 SET %2 = ?, SGsur = ?, renzoku = ? WHERE gno = ? AND kamoku = ?")
                        .arg(kStudentWindowTable, cellN),
                    {numberOrNull(row.cells[n - 1]), *rate, streak, studentNo, row.kamoku});
            else
                run(QStringLiteral("UPDATE %1 SET %2 = ?, renzoku = ? WHERE gno = ? AND kamoku = ?")
                        .arg(kStudentWindowTable, cellN),
                    {numberOrNull(row.cells[n - 1]), streak, studentNo, row.kamoku});
        }
        ++expected;
    }
    return true;
}

// ---- Lesson list and tallies ---------------------------------------------------------------------

namespace {

struct LessonListRow {
    bool exists = false;
    std::array<QVariant, kMaxLessonsPerSubject> dates;
    std::array<QVariant, kMaxLessonsPerSubject> periods;

    int listed() const
    {
        int m = 0;
        while (m < kMaxLessonsPerSubject && isFilledSlot(dates[m]))
            ++m;
        return m;
    }
    QString key(int slot) const { return lessonKey(dates[slot - 1].toString(), periods[slot - 1]); }
};

// "shuseki1, …, shuseki50, jigen1, …, jigen50".
QString listColumns() { return slotColumnList() + QStringLiteral(", ") + periodColumnList(); }

// The subject's lesson list from a query over listColumns() (no row: exists stays false).
LessonListRow readLessonListRow(QSqlQuery& listQuery)
{
    LessonListRow list;
    list.exists = listQuery.next();
    if (list.exists) {
        for (int i = 1; i <= kMaxLessonsPerSubject; ++i) {
            list.dates[i - 1] = platform::field(listQuery, slotColumn(i));
            list.periods[i - 1] = platform::field(listQuery, periodColumn(i));
        }
    }
    listQuery.finish();
    return list;
}

} // namespace

void StatisticsUpdater::updateLessonTally(StatusUpdateMode mode, const QString& studentNo, const QString& subject,
                                          const QString& dateText, int period, std::optional<int> judgement)
{
    const bool withdraw = mode == StatusUpdateMode::WithdrawJudgement;
    const QString key = lessonKey(dateText, period);

    const LessonListRow list = readLessonListRow(
        run(QStringLiteral("SELECT %1 FROM %2 WHERE kamoku = ? AND kbn = ?").arg(listColumns(), kLessonTallyTable),
            {subject, static_cast<int>(TallyKind::LessonList)}));
    // Withdrawing from a subject without a list changes nothing; it gets its list with a first judgement.
    if (!list.exists && withdraw)
        return;
    if (!list.exists)
        run(QStringLiteral("INSERT INTO %1 (kamoku, kbn, Gno, jcnt, scnt) VALUES (?, ?, ?, 0, 0)").arg(kLessonTallyTable),
            {subject, static_cast<int>(TallyKind::LessonList), QStringLiteral("")});

    // The lesson's slot, in order of lesson key.
    const LessonPlacement placement = placeLesson([&list](int i) { return list.dates[i - 1]; },
                                                  [&list](int i) { return list.periods[i - 1]; }, key);
    const int slot = placement.slot;
    const LessonPlace place = placement.place;
    // Fifty lessons listed, all earlier, or this one earlier than some of a full list (inserting it would
    // push the last lesson, with every student's judgement of it, out of the list): not listed.
    if (slot == 0)
        return;
    // Withdrawing a judgement of a lesson that is not listed leaves the list as it is.
    if (withdraw && place != LessonPlace::Listed)
        return;

    const QString slotK = slotColumn(slot);
    const QString periodK = periodColumn(slot);
    if (place == LessonPlace::Inserted) {
        // Every row of the subject moves up one slot from the lesson's slot on.
        QStringList assignments{QStringLiteral("%1 = ''").arg(slotK), QStringLiteral("%1 = 0").arg(periodK)};
        for (int i = slot; i < kMaxLessonsPerSubject; ++i) {
            assignments << QStringLiteral("%1 = %2").arg(slotColumn(i + 1), slotColumn(i));
            assignments << QStringLiteral("%1 = %2").arg(periodColumn(i + 1), periodColumn(i));
        }
        assignments << QStringLiteral("jcnt = COALESCE(jcnt, 0) + 1");
        run(QStringLiteral("UPDATE %1 SET %2 WHERE kamoku = ?").arg(kLessonTallyTable, assignments.join(QStringLiteral(", "))),
            {subject});
    }
    if (place != LessonPlace::Listed)
        run(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE kamoku = ? AND kbn = ?").arg(kLessonTallyTable, slotK, periodK),
            {dateText, period, subject, static_cast<int>(TallyKind::LessonList)});
    if (place == LessonPlace::Appended)
        run(QStringLiteral("UPDATE %1 SET jcnt = COALESCE(jcnt, 0) + 1 WHERE kamoku = ? AND kbn = ?").arg(kLessonTallyTable),
            {subject, static_cast<int>(TallyKind::StudentTally)});
    const int listedLessons = list.listed() + (place == LessonPlace::Listed ? 0 : 1);

    // The student's slot and his count of lessons attended.
    const QString newCode = withdraw || !judgement ? QString(QLatin1String("")) : QString::number(*judgement);
    QSqlQuery& tally = run(QStringLiteral("SELECT %1 FROM %2 WHERE kamoku = ? AND kbn = ? AND Gno = ?")
                               .arg(slotK, kLessonTallyTable),
                           {subject, static_cast<int>(TallyKind::StudentTally), studentNo});
    const bool tallyExists = tally.next();
    const QVariant oldCode = tallyExists ? tally.value(0) : QVariant();
    tally.finish();
    if (!tallyExists) {
        if (!withdraw)
            run(QStringLiteral("INSERT INTO %1 (kamoku, kbn, Gno, %2, jcnt, scnt) VALUES (?, ?, ?, ?, ?, ?)")
                    .arg(kLessonTallyTable, slotK),
                {subject, static_cast<int>(TallyKind::StudentTally), studentNo, newCode, listedLessons,
                 isAttendedCode(newCode) ? 1 : 0});
    } else {
        // Measured on the stored code, so a repeated or mismatched withdrawal cannot drift the counter.
        const int delta = (isAttendedCode(newCode) ? 1 : 0) - (isAttendedCode(oldCode) ? 1 : 0);
        run(QStringLiteral("UPDATE %1 SET %2 = ?, scnt = COALESCE(scnt, 0) + ? WHERE kamoku = ? AND kbn = ? AND Gno = ?")
                .arg(kLessonTallyTable, slotK),
            {newCode, delta, subject, static_cast<int>(TallyKind::StudentTally), studentNo});
    }

    // A lesson that no student keeps a judgement for leaves the list.
    if (isFilledSlot(newCode))
        return;
    QSqlQuery& kept = run(QStringLiteral("SELECT 1 FROM %1 WHERE kamoku = ? AND kbn = ? AND %2 IS NOT NULL AND %2 <> '' LIMIT 1")
                              .arg(kLessonTallyTable, slotK),
                          {subject, static_cast<int>(TallyKind::StudentTally)});
    const bool stillHeld = kept.next();
    kept.finish();
    if (stillHeld)
        return;
    QStringList assignments;
    for (int i = slot; i < kMaxLessonsPerSubject; ++i) {
        assignments << QStringLiteral("%1 = %2").arg(slotColumn(i), slotColumn(i + 1));
        assignments << QStringLiteral("%1 = %2").arg(periodColumn(i), periodColumn(i + 1));
    }
    assignments << QStringLiteral("%1 = ''").arg(slotColumn(kMaxLessonsPerSubject))
                << QStringLiteral("%1 = 0").arg(periodColumn(kMaxLessonsPerSubject))
                << QStringLiteral("jcnt = CASE WHEN kbn = %1 THEN COALESCE(jcnt, 0) - 1 ELSE jcnt END")
                       .arg(static_cast<int>(TallyKind::StudentTally));
    run(QStringLiteral("UPDATE %1 SET %2 WHERE kamoku = ?").arg(kLessonTallyTable, assignments.join(QStringLiteral(", "))),
        {subject});
}

// ---- Recount -------------------------------------------------------------------------------------

void StatisticsUpdater::updateSubjectCounts(const QString& subject, const QString& date, int period)
{
    const QString dateText = platform::values::normalizeShortDate(date).value_or(date);
    const QString key = lessonKey(dateText, period);

    const LessonListRow list = readLessonListRow(
        run(QStringLiteral("SELECT %1 FROM %2 WHERE kamoku = ? AND kbn = ?").arg(listColumns(), kLessonTallyTable),
            {subject, static_cast<int>(TallyKind::LessonList)}));
    if (!list.exists)
        return;

    int slot = 0;
    for (int i = 1; i <= kMaxLessonsPerSubject && slot == 0; ++i)
        if (!isFilledSlot(list.dates[i - 1]) || list.key(i) == key)
            slot = i;
    if (slot == 0) {
        m_notices << kLessonNotListed;
        return;
    }
    const int listed = list.listed();
    const int studentTally = static_cast<int>(TallyKind::StudentTally);

    // Every registered student gets his tally row (several registrations of one student give one row).
    run(QStringLiteral("INSERT INTO %1 (kamoku, kbn, Gno, %2, jcnt, scnt) "
                       "SELECT r.Kamoku, %3, r.Gno, '', 0, 0 FROM 履修データ r "
                       "WHERE r.Kamoku = ? AND r.Gno IS NOT NULL AND NOT EXISTS "
                       "(SELECT 1 FROM %1 t WHERE t.kamoku = r.Kamoku AND t.kbn = %3 AND t.Gno = r.Gno) "
                       "GROUP BY r.Kamoku, r.Gno")
            .arg(kLessonTallyTable, slotColumn(slot), QString::number(studentTally)),
        {subject});

    // Lessons held: the listed ones; attended: his slots among them that hold a code other than "0".
    QStringList attendedSlots;
    for (int j = 1; j <= listed; ++j)
        attendedSlots << QStringLiteral("CASE WHEN %1 IS NOT NULL AND %1 <> '' AND %1 <> '0' THEN 1 ELSE 0 END")
                             .arg(slotColumn(j));
    const QString scnt = attendedSlots.isEmpty() ? QStringLiteral("0") : attendedSlots.join(QStringLiteral(" + "));
    // Rows that hold both counts already are left alone: rewriting every row of the subject for each lesson
    // would make a new version of each row or dirty its pages for nothing. A count that
    // compares equal is a whole number on both engines (the columns take numbers as integers).
    run(QStringLiteral("UPDATE %1 SET jcnt = ?, scnt = %2 WHERE kamoku = ? AND kbn = ? "
                       "AND Gno IN (SELECT Gno FROM 履修データ WHERE Kamoku = ?) "
                       "AND NOT (jcnt IS NOT NULL AND jcnt = ? AND scnt IS NOT NULL AND scnt = %2)")
            .arg(kLessonTallyTable, scnt),
        {listed, subject, studentTally, subject, listed});
}

} // namespace common::stats
