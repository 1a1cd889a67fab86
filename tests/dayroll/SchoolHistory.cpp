/*
 * Replays a history of lessons into a school, takes back one lesson or one student's row of it,
 * and compares the statistics with a school replayed as if that lesson or row had never been
 * recorded. replay writes each lesson's touches as raw rows judged from their times, then
 * authenticates them as rollgate does at 17:00 on the lesson's authentication day. readStatistics
 * first shifts the stored windows to end today, which writes to the database. It then snapshots
 * the statistics tables, the absentee list, the authenticated judgements and the registrations.
 * unexplainedDifferences compares two snapshots and keeps one readable line for each difference
 * that none of the known take-back differences accounts for.
 */
#include "SchoolHistory.h"
#include "common/Judgement.h"
#include "common/stats/StatisticsRows.h"
#include "common/stats/StatisticsRules.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "routines/AbsenceList.h"
#include "routines/AttendanceCorrection.h"
#include "routines/LessonRevert.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace history {

using namespace common::stats;

namespace {

// AuthenticateLesson needs a progress object; this one ignores every call.
class NoProgress : public rollgate::AuthenticationProgress {
public:
    void begin() override {}
    void show(int) override {}
    void reset() override {}
};

// Lessons match on date, period and subject only; their touches and authentication day are not
// compared.
bool sameLesson(const HistoryLesson& a, const HistoryLesson& b)
{
    return a.date == b.date && a.period == b.period && a.subject == b.subject;
}

// An empty cell becomes an empty field, so the cells 1, empty, 0 read as "1,,0".
QString cellsText(const std::vector<std::optional<int>>& cells)
{
    QStringList out;
    for (const auto& cell : cells)
        out << (cell ? QString::number(*cell) : QString());
    return out.join(QLatin1Char(','));
}

std::string line(const QString& text) { return text.toStdString(); }

bool holdsDay(const std::vector<std::optional<int>>& cells)
{
    return std::any_of(cells.begin(), cells.end(), [](const auto& cell) { return cell.has_value(); });
}

} // namespace

// Names a lesson in a failure list by its key, its authentication day and the cards of its
// touches.
QString HistoryLesson::name() const
{
    QStringList cards;
    for (const Touch& touch : touches)
        cards << touch.card;
    return QStringLiteral("%1-%2 %3 (authenticated %4: %5)")
        .arg(date)
        .arg(period)
        .arg(subject, platform::values::toShortDate(authenticatedOn), cards.join(QLatin1Char(' ')));
}

rollgate::AuthenticationOutcome authenticate(common::AppContext& context, const common::LessonKey& source,
                                             const common::LessonKey& target)
{
    NoProgress progress;
    return rollgate::AuthenticateLesson(context, source, target, progress);
}

QStringList replay(common::AppContext& context, const std::vector<HistoryLesson>& lessons)
{
    QStringList failures;
    for (const HistoryLesson& lesson : lessons) {
        // A lesson with no touches is skipped and never authenticated. withoutTouch can leave a
        // lesson in that state when it removes its only card.
        if (lesson.touches.empty())
            continue;
        // Authentication reads the test clock, so it runs as of 17:00 on the day the history says
        // the lesson was authenticated.
        platform::Clock::set(QDateTime(lesson.authenticatedOn, QTime(17, 0, 0)));
        const QTime start = context.periods.start[lesson.period];
        for (const Touch& touch : lesson.touches) {
            // The code and its text are judged from the touch's entry and exit against the start
            // of the lesson's period.
            const int code = common::judgementOfTimes(touch.entry, touch.exit, start);
            platform::runSql(context.attendance,
                             QStringLiteral("INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, "
                                            "ShanteiN) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {touch.card, lesson.date, lesson.period, lesson.subject, touch.entry, touch.exit, code,
                              common::judgementText(code)});
        }
        const common::LessonKey key{lesson.date, lesson.period, lesson.subject};
        // Source and target are the same lesson. Any outcome other than Completed adds the
        // lesson's name to the returned list, which callers expect to be empty.
        if (authenticate(context, key, key) != rollgate::AuthenticationOutcome::Completed)
            failures << lesson.name();
    }
    return failures;
}

// Takes the list by value and returns the edited copy. Every lesson matching the key loses each
// touch of the card, and a lesson left empty stays in the list.
std::vector<HistoryLesson> withoutTouch(std::vector<HistoryLesson> lessons, const HistoryLesson& lesson,
                                        const QString& card)
{
    for (HistoryLesson& kept : lessons)
        if (sameLesson(kept, lesson))
            std::erase_if(kept.touches, [&card](const Touch& touch) { return touch.card == card; });
    return lessons;
}

std::vector<HistoryLesson> withoutLesson(std::vector<HistoryLesson> lessons, const HistoryLesson& lesson)
{
    std::erase_if(lessons, [&lesson](const HistoryLesson& kept) { return sameLesson(kept, lesson); });
    return lessons;
}

TwoSchools takeBackAgainstTheSchoolWithoutIt(common::AppContext& context, const std::vector<HistoryLesson>& lessons,
                                             const HistoryLesson& lesson, const QString& card, const QDate& today)
{
    // Clears the statistics, authenticated and raw tables but keeps the registrations, replays the
    // lessons, then sets the clock to 17:00 today so the take-back and the reading run as of
    // today.
    const auto play = [&](const std::vector<HistoryLesson>& played) {
        for (const char* table : {"出欠状況データ", "出欠状況科目ファイル", "科目別出欠状況データ", "出席認証データ", "出席データ"})
            platform::runSql(context.attendance, QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
        EXPECT_EQ(replay(context, played), QStringList());
        platform::Clock::set(QDateTime(today, QTime(17, 0, 0)));
    };
    TwoSchools schools;
    play(lessons);
    const common::LessonKey key{lesson.date, lesson.period, lesson.subject};
    // A null card takes back the whole lesson, whose returned count must equal its number of
    // touches; any other card deletes only that student's row of the lesson.
    if (card.isNull())
        EXPECT_EQ(dayroll::RevertPeriod(context, key), static_cast<int>(lesson.touches.size()));
    else
        EXPECT_TRUE(dayroll::DeleteAttendanceRow(context, key, card));
    // Read before the second play, because that play clears the tables again.
    schools.takenBack = readStatistics(context);
    play(card.isNull() ? withoutLesson(lessons, lesson) : withoutTouch(lessons, lesson, card));
    schools.without = readStatistics(context);
    return schools;
}

namespace {

void moveWindowsToToday(const common::AppContext& context)
{
    // Shifts stored rows forward by the days between the stored window start and the start of the
    // window ending today; a start ten days early shifts them by ten. A later start, or none
    // stored, leaves the rows alone.
    const StoredWindowStart stored = readStoredWindowStart(context.attendance);
    const QDate start = windowStartEndingOn(platform::Clock::today());
    if (stored.date && *stored.date < start)
        shiftWindowRows(context.attendance, static_cast<int>(stored.date->daysTo(start)), windowStartText(start));
}

// The students whose day summary row holds the run and the rate their rows give.
std::pair<std::set<QString>, std::set<QString>> measuredAsTheyStand(const common::AppContext& context)
{
    // Day cells of each student's three summary rows, keyed by student and by the summary row's
    // subject.
    std::map<std::pair<QString, QString>, DayCells> cells;
    std::map<QString, std::pair<int, QString>> summaries; // run and rate
    QSqlQuery rows = platform::runSql(
        context.attendance,
        QStringLiteral("SELECT gno, kamoku, renzoku, SGsur, %1 FROM 出欠状況データ WHERE kamoku IN (?, ?, ?)")
            .arg(dayColumnList()),
        {summarySubject(SummaryRow::AbsenceCount), summarySubject(SummaryRow::AttendanceCount),
         summarySubject(SummaryRow::DaySummary)});
    while (rows.next()) {
        // The day cells start at column 4, after gno, kamoku, renzoku and SGsur.
        cells[{rows.value(0).toString(), rows.value(1).toString()}] = readDayCells(rows, 4);
        if (rows.value(1).toString() == summarySubject(SummaryRow::DaySummary))
            summaries[rows.value(0).toString()] = {rows.value(2).toInt(), rows.value(3).toString()};
    }
    std::set<QString> runs, rates;
    // Only students with a day summary row are judged; a missing count row reads as cells that are
    // all empty.
    for (const auto& [gno, measured] : summaries) {
        const auto cellsOf = [&](SummaryRow row) {
            const auto found = cells.find({gno, summarySubject(row)});
            return found == cells.end() ? DayCells{} : found->second;
        };
        // The stored run counts if it equals the trailing days without attendance that the day
        // summary cells give.
        if (measured.first == trailingDaysWithoutAttendance(cellsOf(SummaryRow::DaySummary)))
            runs.insert(gno);
        const std::optional<QString> rate =
            summaryRateText(cellsOf(SummaryRow::AbsenceCount), cellsOf(SummaryRow::AttendanceCount));
        // The stored rate counts if it equals the rate text the two count rows give; a missing
        // rate matches empty text.
        if (measured.second == rate.value_or(QString()))
            rates.insert(gno);
    }
    return {runs, rates};
}

} // namespace

bool Statistics::WindowRow::holdsDay() const { return history::holdsDay(cells); }

Statistics readStatistics(const common::AppContext& context)
{
    const QSqlDatabase& db = context.attendance;
    Statistics read;
    // Measured once as stored and once after shifting the windows to today. This lets a run or
    // rate that matches only before the shift be told apart from one that matches only after it.
    std::tie(read.runsAsMeasured, read.ratesAsMeasured) = measuredAsTheyStand(context);
    moveWindowsToToday(context);
    std::tie(read.runsOfToday, read.ratesOfToday) = measuredAsTheyStand(context);
    {
        QSqlQuery rows =
            platform::runSql(db, QStringLiteral("SELECT gno, kamoku, SGsur, renzoku, %1 FROM 出欠状況データ").arg(dayColumnList()));
        while (rows.next()) {
            Statistics::WindowRow row;
            const DayCells cells = readDayCells(rows, 4);
            row.cells.assign(cells.begin(), cells.end());
            row.rate = rows.value(2).toString();
            row.run = rows.value(3).toInt();
            auto key = std::make_pair(rows.value(0).toString(), rows.value(1).toString());
            // A second row under one key is a fault of its own: it shows as a row the other school lacks.
            while (read.windows.count(key))
                key.second += QStringLiteral("#again");
            read.windows.emplace(key, row);
        }
    }
    {
        QSqlQuery rows = platform::runSql(db, QStringLiteral("SELECT Jkamoku, %1 FROM 出欠状況科目ファイル").arg(dayColumnList()));
        while (rows.next()) {
            const DayCells cells = readDayCells(rows, 1);
            QString key = rows.value(0).toString();
            while (read.subjectWindows.count(key))
                key += QStringLiteral("#again");
            read.subjectWindows.emplace(key, std::vector<std::optional<int>>(cells.begin(), cells.end()));
        }
    }
    {
        QSqlQuery rows = platform::runSql(db, QStringLiteral("SELECT kamoku, kbn, Gno, %1, %2, jcnt, scnt FROM 科目別出欠状況データ")
                                                  .arg(slotColumnList(), periodColumnList()));
        while (rows.next()) {
            const int kbn = rows.value(1).toInt();
            QStringList values;
            // A lesson list tallies as its lessons' keys. Any other tally lists its slot values
            // with trailing empty slots cut off, then its counts, for example "1|2|jcnt=2 scnt=2".
            if (kbn == static_cast<int>(TallyKind::LessonList)) {
                for (const ListedLesson& listed : readLessonList(rows))
                    values << listed.key();
            } else {
                for (int slot = 1; slot <= kMaxLessonsPerSubject; ++slot)
                    values << platform::field(rows, slotColumn(slot)).toString();
                while (!values.isEmpty() && values.last().isEmpty())
                    values.removeLast();
                values << QStringLiteral("jcnt=%1 scnt=%2")
                              .arg(platform::field(rows, QStringLiteral("jcnt")).toInt())
                              .arg(platform::field(rows, QStringLiteral("scnt")).toInt());
            }
            // Keyed by subject, kind and student, in that order.
            QString key = QStringLiteral("%1 %2 %3").arg(rows.value(0).toString()).arg(kbn).arg(rows.value(2).toString());
            while (read.tallies.count(key))
                key += QStringLiteral("#again");
            read.tallies.emplace(key, values.join(QLatin1Char('|')));
        }
    }
    // The absentee list at its lowest threshold, one line of joined values per student number.
    for (const absentwatch::AbsenceRow& row : absentwatch::LoadAbsenceList(context, absentwatch::kLowestThreshold))
        read.absentees[row.studentNo] = row.values().join(QLatin1Char(' '));
    {
        QSqlQuery rows = platform::runSql(db, QStringLiteral("SELECT Sgno, Skamoku, Sdate, Sjigen, Shantei FROM 出席認証データ"));
        // Each authenticated judgement, keyed by student, subject and date and then by period, for
        // the known-difference checks below.
        while (rows.next())
            read.judgements[{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()}]
                           [rows.value(3).toInt()] = cellValue(rows.value(4));
    }
    {
        QSqlQuery rows = platform::runSql(db, QStringLiteral("SELECT Gno, Kamoku FROM 履修データ"));
        while (rows.next())
            read.registrations.insert({rows.value(0).toString(), rows.value(1).toString()});
    }
    // An invalid date when no window start is stored.
    read.windowStart = readStoredWindowStart(db).date.value_or(QDate());
    return read;
}

namespace {

// A missing row compares like a row of empty cells over the whole window.
const std::vector<std::optional<int>> kNoCells(kStatusWindowDays);

const std::vector<std::optional<int>>& cellsOf(const Statistics& school, const QString& gno, const QString& kamoku)
{
    const auto row = school.windows.find({gno, kamoku});
    return row == school.windows.end() ? kNoCells : row->second.cells;
}

// Known difference: the day's summary cells are what the student's subject cells of the day count, as the
// take-back's recount writes them (the other school may keep the one absence a fill counts for a day).
bool summaryRecounted(const Statistics& school, const QString& gno, int day)
{
    // Counts the day's judgements across the student's subject rows. Each summary row present must
    // then hold the cell of its own count, and the day summary the cell the first two counts give.
    DayCounts counts{};
    for (const auto& [key, row] : school.windows)
        if (key.first == gno && isSubjectRow(key.second) && row.cells[day])
            countJudgement(counts, *row.cells[day]);
    for (int t = 0; t < kSummaryRowCount; ++t) {
        const auto row = school.windows.find({gno, kSummarySubjects[t]});
        if (row == school.windows.end())
            continue;
        // Rows ordered before the day summary take counts[t] by their index; the day summary
        // combines counts[0] and counts[1].
        const std::optional<int> expected = t < static_cast<int>(SummaryRow::DaySummary)
                                                ? summaryCountCell(counts[t])
                                                : daySummaryCell(counts[0], counts[1]);
        if (row->second.cells[day] != expected)
            return false;
    }
    return true;
}

// Known difference: on a day with several lessons of the subject the cell holds the latest period's
// judgement, as the take-back sets it, where the other school keeps the lesson authenticated last.
bool latestPeriodsJudgement(const Statistics& school, const QString& gno, const QString& kamoku, int day)
{
    // The date of a day is the snapshot's window start plus the day index.
    const QString date = platform::values::toShortDate(school.windowStart.addDays(day));
    const auto found = school.judgements.find({gno, kamoku, date});
    // Only a day with at least two judged periods of the subject can differ in this way.
    if (found == school.judgements.end() || found->second.size() < 2)
        return false;
    std::optional<int> latest;
    // Keeps the last non-empty code met in the map's order.
    for (const auto& [period, code] : found->second)
        if (code)
            latest = code;
    return cellsOf(school, gno, kamoku)[day] == latest;
}

// Known difference: the run the take-back measured afresh, or one the other school kept across a window shift.
bool runMeasuredApart(const Statistics& takenBack, const Statistics& without, const QString& gno)
{
    // True when the take-back's stored run matched its rows, or when the other school's run
    // stopped matching after its window shift.
    return takenBack.runsAsMeasured.count(gno) || !without.runsOfToday.count(gno);
}

// Known difference: the rate the take-back measured afresh, or one the other school's absence fill or window
// shift left as it was.
bool rateMeasuredApart(const Statistics& takenBack, const Statistics& without, const QString& gno)
{
    return takenBack.ratesAsMeasured.count(gno) || !without.ratesOfToday.count(gno);
}

// Known difference: no absence where a student judged the day before got one filled in while new to the
// summary rows.
bool fillOfTheDayBefore(const Statistics& takenBack, const Statistics& without, const QString& gno,
                        const QString& kamoku, int day)
{
    // Requires the take-back's cell to be empty, the other school's cell to hold an absence (0),
    // and the student to have no registration for the subject in the take-back school.
    if (cellsOf(takenBack, gno, kamoku)[day] || cellsOf(without, gno, kamoku)[day] != 0
        || takenBack.registrations.count({gno, kamoku}))
        return false;
    const QString dayBefore = platform::values::toShortDate(takenBack.windowStart.addDays(day - 1));
    // The student must also have been judged in that subject on the day before.
    return takenBack.judgements.count({gno, kamoku, dayBefore}) > 0;
}

// The sorted union of both maps' keys, so a key present in only one map is still compared.
template <typename Map>
std::set<typename Map::key_type> keysOf(const Map& left, const Map& right)
{
    std::set<typename Map::key_type> keys;
    for (const auto& [key, value] : left)
        keys.insert(key);
    for (const auto& [key, value] : right)
        keys.insert(key);
    return keys;
}

template <typename Map>
QString valueIn(const Map& map, const typename Map::key_type& key)
{
    const auto found = map.find(key);
    return found == map.end() ? QStringLiteral("<no row>") : found->second;
}

} // namespace

std::vector<std::string> unexplainedDifferences(const Statistics& takenBack, const Statistics& without, Compared compared)
{
    std::vector<std::string> found;
    // Tallies are compared whole, and no known difference excuses them.
    for (const QString& key : keysOf(takenBack.tallies, without.tallies))
        if (valueIn(takenBack.tallies, key) != valueIn(without.tallies, key))
            found.push_back(line(QStringLiteral("科目別出欠状況データ %1: taken back [%2], without [%3]")
                                     .arg(key, valueIn(takenBack.tallies, key), valueIn(without.tallies, key))));
    if (compared == Compared::TalliesOnly)
        return found;

    // A window row that holds no day reads as no row.
    const auto subjectCells = [](const Statistics& school, const QString& key) {
        const auto row = school.subjectWindows.find(key);
        return row == school.subjectWindows.end() ? kNoCells : row->second;
    };
    for (const QString& key : keysOf(takenBack.subjectWindows, without.subjectWindows))
        if (subjectCells(takenBack, key) != subjectCells(without, key))
            found.push_back(line(QStringLiteral("出欠状況科目ファイル %1: taken back [%2], without [%3]")
                                     .arg(key, cellsText(subjectCells(takenBack, key)), cellsText(subjectCells(without, key)))));

    for (const auto& key : keysOf(takenBack.windows, without.windows)) {
        const auto& [gno, kamoku] = key;
        const auto a = takenBack.windows.find(key);
        const auto b = without.windows.find(key);
        const auto& cellsA = a != takenBack.windows.end() ? a->second.cells : kNoCells;
        const auto& cellsB = b != without.windows.end() ? b->second.cells : kNoCells;
        // Rows that hold no day on either side are skipped, whether or not they exist.
        if (!holdsDay(cellsA) && !holdsDay(cellsB))
            continue;
        const QString where = QStringLiteral("出欠状況データ %1 %2").arg(gno, kamoku);
        // A row only one school has is reported whole.
        if (a == takenBack.windows.end() || b == without.windows.end()) {
            found.push_back(line(QStringLiteral("%1: taken back [%2], without [%3]")
                                     .arg(where, a == takenBack.windows.end() ? QStringLiteral("<no row>") : cellsText(cellsA),
                                          b == without.windows.end() ? QStringLiteral("<no row>") : cellsText(cellsB))));
            continue;
        }
        for (int day = 0; day < kStatusWindowDays; ++day) {
            if (cellsA[day] == cellsB[day])
                continue;
            // A subject cell may differ under the latest-period rule or the fill of the day
            // before; a summary cell may differ only where it is the take-back's recount. Day
            // index 0 is reported as S1.
            const bool known = isSubjectRow(kamoku) ? latestPeriodsJudgement(takenBack, gno, kamoku, day)
                                                          || fillOfTheDayBefore(takenBack, without, gno, kamoku, day)
                                                    : summaryRecounted(takenBack, gno, day);
            if (!known)
                found.push_back(line(QStringLiteral("%1 S%2: taken back %3, without %4")
                                         .arg(where)
                                         .arg(day + 1)
                                         .arg(cellsText({cellsA[day]}), cellsText({cellsB[day]}))));
        }
        if (kamoku != summarySubject(SummaryRow::DaySummary))
            continue;
        // Run and rate live only on the day summary row. Both rows exist at this point, because a
        // row present on one side only was reported and skipped above.
        if (a->second.run != b->second.run && !runMeasuredApart(takenBack, without, gno))
            found.push_back(line(QStringLiteral("%1 renzoku: taken back %2, without %3").arg(where).arg(a->second.run).arg(b->second.run)));
        if (a->second.rate != b->second.rate && !rateMeasuredApart(takenBack, without, gno))
            found.push_back(line(QStringLiteral("%1 SGsur: taken back %2, without %3").arg(where, a->second.rate, b->second.rate)));
    }

    // absentwatch reads the run of every day summary row, one that holds no day too.
    const QString daySummary = summarySubject(SummaryRow::DaySummary);
    for (const QString& gno : keysOf(takenBack.absentees, without.absentees)) {
        if (valueIn(takenBack.absentees, gno) == valueIn(without.absentees, gno))
            continue;
        const bool bothHaveTheRow = takenBack.windows.count({gno, daySummary}) && without.windows.count({gno, daySummary});
        // A differing absentee line is excused only when both schools have the day summary row and
        // its run was measured apart.
        if (!bothHaveTheRow || !runMeasuredApart(takenBack, without, gno))
            found.push_back(line(QStringLiteral("absentwatch %1: taken back [%2], without [%3]")
                                     .arg(gno, valueIn(takenBack.absentees, gno), valueIn(without.absentees, gno))));
    }
    return found;
}

} // namespace history
