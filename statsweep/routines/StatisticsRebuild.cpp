#include "StatisticsRebuild.h"
#include "common/stats/StatisticsRows.h"
#include "common/stats/StatisticsRules.h"
#include "platform/Database.h"
#include "platform/NativeStatements.h"
#include "platform/Values.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <vector>

namespace statsweep {

namespace stats = common::stats;
using stats::DayCells;
using stats::dayColumns;
using stats::kMaxLessonsPerSubject;
using stats::kStatusWindowDays;
using stats::periodColumns;
using stats::slotColumns;

namespace {

// The bar's scale: where each step ends.
constexpr int kAfterLessonLists = 2;
constexpr int kAfterTallies = 187;
constexpr int kAfterSubjectWindows = 205;
constexpr int kAfterStudentCells = 216;

// A step's share after n of its N rows, to the nearest whole number (a half to the even neighbour).
int share(int stepSize, qint64 done, qint64 total)
{
    if (total <= 0)
        return stepSize;
    return static_cast<int>(std::nearbyint(static_cast<double>(stepSize) * done / total));
}

QString assignments(const QStringList& columns, const QString& valueForm = QStringLiteral("?"))
{
    QStringList parts;
    for (const QString& column : columns)
        parts << column + QStringLiteral(" = ") + QString(valueForm).replace(QStringLiteral("%c"), column);
    return parts.join(QStringLiteral(", "));
}

const QString& kTallyTable = stats::kLessonTallyTable;
const QString& kWindowTable = stats::kStudentWindowTable;

QString placeholders(int count) { return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", ")); }

void appendCells(QVariantList& values, const DayCells& cells)
{
    for (const std::optional<int>& cell : cells)
        values << (cell ? QVariant(*cell) : QVariant());
}

// Sjigen and Shantei are whole-number columns; the rules below still take a value that comes back as text.
bool isWholeNumber(const QVariant& value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Periods compare as text; two whole numbers need no text for that.
bool samePeriod(const QVariant& a, const QVariant& b)
{
    if (isWholeNumber(a) && isWholeNumber(b))
        return a.toLongLong() == b.toLongLong();
    return a.toString() == b.toString();
}

// A judgement as a tally slot holds it: the stored code as text, an empty judgement empty.
QVariant slotValue(const QVariant& judgement)
{
    if (judgement.isNull())
        return QVariant(QMetaType(QMetaType::QString));
    // The codes come by the hundred thousand: their texts are made once.
    static const std::array<QVariant, 10> kDigits = [] {
        std::array<QVariant, 10> digits;
        for (int i = 0; i < 10; ++i)
            digits[i] = QString::number(i);
        return digits;
    }();
    if (isWholeNumber(judgement)) {
        const qint64 code = judgement.toLongLong();
        if (code >= 0 && code < 10)
            return kDigits[code];
    }
    return judgement.toString();
}

struct AuthRow {
    QString date;
    QVariant period;
    QString card;
    QVariant judgement;
};

// A card's judgements in one subject: for every lesson the row that holds it (-1 for none).
struct CardTally {
    QString card;
    std::array<int, kMaxLessonsPerSubject> slotRow;
    int attended = 0;
};

// Days 1..31 of the window on which a subject had a lesson (bit d - 1 for day d).
using LessonDays = std::bitset<kStatusWindowDays>;

// A card's judgements in the window, subject by subject in the order the subjects were gone through.
struct CardWindow {
    QString card;
    std::vector<std::pair<QString, DayCells>> subjects;
};

// Everything the rebuild learns of the window while it goes through the subjects. Cards are found by hash:
// ordered maps cost a comparison of texts per level and a node per entry, which grew with the school.
struct WindowData {
    std::map<QString, LessonDays> subjectLessonDays; // only subjects with a lesson in the window
    QHash<QString, int> cardIndex;                    // card -> position in cards
    std::vector<CardWindow> cards;
    qint64 rows = 0;
};

class Rebuild {
public:
    Rebuild(const common::AppContext& context, const QDate& windowEnd, RebuildProgress& progress)
        : m_db(context.attendance), m_start(stats::windowStartEndingOn(windowEnd)),
          m_startText(stats::windowStartText(m_start)), m_endText(stats::windowStartText(windowEnd)),
          m_progress(progress),
          m_tallyUpdates(m_db, platform::updateByKeySql(kTallyTable, slotColumns() + QStringList{"jcnt", "scnt"}, {"kamoku", "Gno"},
                                               QStringLiteral("kbn = 1"))),
          m_tallyInserts(m_db, platform::insertSql(kTallyTable, QStringList{"kamoku", "kbn", "Gno", "jcnt", "scnt"} + slotColumns())),
          m_subjectRowUpdates(m_db, platform::updateByKeySql(kWindowTable, dayColumns(), {"gno", "kamoku"})),
          m_subjectRowInserts(m_db, platform::insertSql(kWindowTable, QStringList{"gno", "kamoku", "Symd"} + dayColumns())),
          m_summaryRowUpdates(m_db, platform::updateByKeySql(kWindowTable, dayColumns() + QStringList{"SGsur", "renzoku"}, {"gno", "kamoku"})),
          m_summaryRowInserts(m_db, platform::insertSql(kWindowTable, QStringList{"gno", "kamoku", "Symd"} + dayColumns()
                                                                      + QStringList{"SGsur", "renzoku"}))
    {
    }

    RebuildOutcome run()
    {
        platform::SqlTransaction transaction(m_db);
        reset();
        RebuildOutcome outcome = rebuildLessonTallies();
        if (!outcome.message.isEmpty())
            return outcome;
        if (m_window.rows == 0)
            return {false, kNoAuthenticatedRowsMessage};
        writeSubjectWindows();
        m_progress.setValue(kAfterSubjectWindows);
        m_progress.yieldToEvents();
        if (!writeStudentWindows())
            return {false, kNoWindowRowsMessage};
        transaction.commit();
        return {true, {}};
    }

private:
    // Every statistics row back to empty; a window row for every registration that has none.
    void reset()
    {
        platform::runSql(m_db,
                         QStringLiteral("UPDATE 出欠状況データ SET Symd = ?, %1, SGsur = NULL")
                             .arg(assignments(dayColumns(), QStringLiteral("NULL"))),
                         {m_start});
        platform::runSql(m_db, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku) SELECT DISTINCT r.Gno, r.Kamoku "
                                              "FROM 履修データ r WHERE NOT EXISTS (SELECT 1 FROM 出欠状況データ w "
                                              "WHERE w.gno = r.Gno AND w.kamoku = r.Kamoku)"));
        platform::runSql(m_db,
                         QStringLiteral("UPDATE 出欠状況科目ファイル SET Symd = ?, %1, SGsur = NULL")
                             .arg(assignments(dayColumns(), QStringLiteral("NULL"))),
                         {m_start});
        platform::runSql(m_db, QStringLiteral("UPDATE 科目別出欠状況データ SET %1, scnt = 0, jcnt = 0")
                                   .arg(assignments(slotColumns(), QStringLiteral("''"))));
    }

    // The subjects of the authenticated rows in the order of their codes, each read on its own: a database
    // server hands a query's whole result at once, so one subject's rows are all that is ever held. A row
    // without a subject code belongs with the empty code.
    std::vector<QString> subjects()
    {
        std::vector<QString> codes;
        if (platform::scalarSql(m_db, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ WHERE Skamoku IS NULL")).toLongLong() > 0)
            codes.push_back(QString(QLatin1String("")));
        std::optional<QString> last;
        for (;;) {
            // The index hands the next code without visiting the rows between.
            platform::NativeQuery next(m_db,
                                       last ? QStringLiteral("SELECT MIN(Skamoku) FROM 出席認証データ WHERE Skamoku > ?")
                                            : QStringLiteral("SELECT MIN(Skamoku) FROM 出席認証データ"),
                                       last ? QVariantList{*last} : QVariantList{});
            if (!next.next() || next.isNull(0))
                break;
            last = next.text(0);
            if (!last->isEmpty() || codes.empty())
                codes.push_back(*last);
        }
        return codes;
    }

    // The subject's rows, in one vector kept for every subject: growing a new one for each subject and giving
    // it back made the allocator sort through the freed pieces again and again, a cost that grew with the school.
    const std::vector<AuthRow>& subjectRows(const QString& subject)
    {
        static const QString kRowsOfSubject = QStringLiteral(
            "SELECT Sdate, Sjigen, Sgno, Shantei FROM 出席認証データ WHERE Skamoku = ? ORDER BY Sdate, Sjigen, Sgno");
        static const QString kRowsWithoutSubject = QStringLiteral(
            "SELECT Sdate, Sjigen, Sgno, Shantei FROM 出席認証データ WHERE Skamoku = ? OR Skamoku IS NULL "
            "ORDER BY Sdate, Sjigen, Sgno");
        std::vector<AuthRow>& rows = m_subjectRows;
        rows.clear();
        platform::NativeQuery query(m_db, subject.isEmpty() ? kRowsWithoutSubject : kRowsOfSubject, {subject});
        while (query.next()) {
            // A lesson's rows share its date: they share one text of it too, one allocation fewer a row.
            const std::optional<QUtf8StringView> date = query.textView(0);
            const bool sameDate = !rows.empty() && date && !rows.back().date.isNull()
                                  && QAnyStringView::compare(rows.back().date, *date) == 0;
            rows.push_back({sameDate ? rows.back().date : query.text(0), query.value(1), query.text(2), query.value(3)});
        }
        return rows;
    }

    // Lesson lists, tallies and lessons held, one subject at a time.
    RebuildOutcome rebuildLessonTallies()
    {
        const qint64 total = platform::scalarSql(m_db, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")).toLongLong();
        if (total == 0)
            return {false, kNoAuthenticatedRowsMessage};
        m_progress.setValue(kAfterLessonLists);
        m_progress.yieldToEvents();

        qint64 handled = 0;
        for (const QString& subject : subjects()) {
            const std::vector<AuthRow>& rows = subjectRows(subject);
            RebuildOutcome outcome = rebuildSubject(subject, rows);
            if (!outcome.message.isEmpty())
                return outcome;
            handled += static_cast<qint64>(rows.size());
            m_progress.setValue(kAfterLessonLists + share(kAfterTallies - kAfterLessonLists, handled, total));
        }
        m_tallyUpdates.flush();
        m_tallyInserts.flush();
        m_progress.setValue(kAfterTallies);
        m_progress.yieldToEvents();
        return {};
    }

    RebuildOutcome rebuildSubject(const QString& subject, const std::vector<AuthRow>& rows)
    {
        // Lessons in order of date, then period.
        std::vector<const AuthRow*> lessons;
        QHash<QString, int> cardIndex;
        std::vector<CardTally> tallies;
        LessonDays* lessonDays = nullptr; // made with the subject's first row inside the window
        for (size_t i = 0; i < rows.size(); ++i) {
            const AuthRow& row = rows[i];
            if (lessons.empty() || lessons.back()->date != row.date || !samePeriod(lessons.back()->period, row.period)) {
                if (static_cast<int>(lessons.size()) == kMaxLessonsPerSubject)
                    return {false, tooManyLessonsMessage(subject)};
                lessons.push_back(&row);
            }
            auto found = cardIndex.constFind(row.card);
            if (found == cardIndex.cend()) {
                found = cardIndex.insert(row.card, static_cast<int>(tallies.size()));
                tallies.push_back({row.card, {}, 0});
                tallies.back().slotRow.fill(-1);
            }
            CardTally& tally = tallies[*found];
            tally.slotRow[lessons.size() - 1] = static_cast<int>(i);
            if (stats::isAttendedCode(row.judgement))
                ++tally.attended;
            noteWindowDay(subject, row, lessonDays);
        }
        writeLessonList(subject, lessons);
        writeTallies(subject, static_cast<int>(lessons.size()), rows, tallies);
        return {};
    }

    void noteWindowDay(const QString& subject, const AuthRow& row, LessonDays*& lessonDays)
    {
        // A lesson's rows share its date: the day is worked out once per date.
        if (row.date != m_lastDate) {
            m_lastDate = row.date;
            m_lastDay = 0;
            if (row.date >= m_startText && row.date <= m_endText)
                if (const std::optional<QDate> date = platform::values::parseDate(row.date))
                    m_lastDay = stats::dayIndex(m_start, *date);
        }
        const int day = m_lastDay;
        if (!stats::isDayInWindow(day))
            return;
        ++m_window.rows;
        if (!lessonDays)
            lessonDays = &m_window.subjectLessonDays[subject];
        lessonDays->set(day - 1);
        auto found = m_window.cardIndex.constFind(row.card);
        if (found == m_window.cardIndex.cend()) {
            found = m_window.cardIndex.insert(row.card, static_cast<int>(m_window.cards.size()));
            m_window.cards.push_back({row.card, {}});
        }
        // A subject's rows all come before the next subject's.
        auto& subjects = m_window.cards[*found].subjects;
        if (subjects.empty() || subjects.back().first != subject)
            subjects.emplace_back(subject, DayCells{});
        // Rows come by date and period: a later lesson of the day overwrites an earlier one.
        subjects.back().second[day - 1] = stats::cellValue(row.judgement);
    }

    void writeLessonList(const QString& subject, const std::vector<const AuthRow*>& lessons)
    {
        QVariantList slotValues;
        QVariantList periods;
        for (int i = 0; i < kMaxLessonsPerSubject; ++i) {
            const bool listed = i < static_cast<int>(lessons.size());
            slotValues << (listed ? QVariant(lessons[i]->date) : QVariant(QString(QLatin1String(""))));
            periods << (listed ? lessons[i]->period : QVariant());
        }
        const bool exists = platform::scalarSql(m_db,
                                                QStringLiteral("SELECT COUNT(*) FROM 科目別出欠状況データ "
                                                               "WHERE kamoku = ? AND kbn = 0"),
                                                {subject})
                                .toInt()
                            > 0;
        if (exists) {
            // Periods past the last lesson keep what they held.
            static const QString update =
                QStringLiteral("UPDATE 科目別出欠状況データ SET %1, %2 WHERE kamoku = ? AND kbn = 0")
                    .arg(assignments(slotColumns()), assignments(periodColumns(), QStringLiteral("COALESCE(?, %c)")));
            execute(update, slotValues + periods + QVariantList{subject});
        } else {
            static const QString insert =
                QStringLiteral("INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, jcnt, scnt, %1, %2) "
                               "VALUES (?, 0, '', 0, 0, %3)")
                    .arg(slotColumns().join(QStringLiteral(", ")), periodColumns().join(QStringLiteral(", ")),
                         placeholders(2 * kMaxLessonsPerSubject));
            execute(insert, QVariantList{subject} + slotValues + periods);
        }
    }

    void writeTallies(const QString& subject, int lessonCount, const std::vector<AuthRow>& rows,
                      const std::vector<CardTally>& tallies)
    {
        QSet<QString> existing;
        {
            platform::NativeQuery query(m_db, QStringLiteral("SELECT Gno FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = 1"),
                                        {subject});
            while (query.next())
                existing.insert(query.text(0));
        }
        // Lessons held, on every tally row of the subject, attended or not.
        execute(QStringLiteral("UPDATE 科目別出欠状況データ SET jcnt = ? WHERE kamoku = ? AND kbn = 1"),
                {lessonCount, subject});
        static const QVariant kNoJudgement = QString(QLatin1String(""));
        QVariantList values;
        values.reserve(kMaxLessonsPerSubject + 5);
        for (const CardTally& tally : tallies) {
            const bool update = existing.contains(tally.card);
            values.clear();
            if (!update)
                values << subject << 1 << tally.card << lessonCount << tally.attended;
            for (int row : tally.slotRow)
                values << (row < 0 ? kNoJudgement : slotValue(rows[row].judgement));
            if (update) {
                values << lessonCount << tally.attended << subject << tally.card;
                m_tallyUpdates.add(values);
            } else {
                m_tallyInserts.add(values);
            }
        }
    }

    void writeSubjectWindows()
    {
        QSet<QString> existing;
        {
            platform::NativeQuery rows(m_db, QStringLiteral("SELECT Jkamoku FROM 出欠状況科目ファイル"));
            while (rows.next())
                existing.insert(rows.text(0));
        }
        static const QString update = QStringLiteral("UPDATE 出欠状況科目ファイル SET %1 WHERE Jkamoku = ?")
                                          .arg(assignments(dayColumns()));
        static const QString insert = QStringLiteral("INSERT INTO 出欠状況科目ファイル (Jkamoku, Symd, %1) VALUES (?, ?, %2)")
                                          .arg(dayColumns().join(QStringLiteral(", ")), placeholders(kStatusWindowDays));
        qint64 done = 0;
        const qint64 total = static_cast<qint64>(m_window.subjectLessonDays.size());
        for (const auto& [subject, days] : m_window.subjectLessonDays) {
            DayCells cells{};
            for (int d = 0; d < kStatusWindowDays; ++d)
                if (days.test(d))
                    cells[d] = 1;
            QVariantList values;
            appendCells(values, cells);
            if (existing.contains(subject))
                execute(update, values + QVariantList{subject});
            else
                execute(insert, QVariantList{subject, m_start} + values);
            m_progress.setValue(kAfterTallies + share(kAfterSubjectWindows - kAfterTallies, ++done, total));
        }
    }

    // The cards' subject cells, absences filled in on lesson days, and their six summary rows. False when
    // no card has a subject row.
    bool writeStudentWindows()
    {
        struct SubjectRow {
            QString subject;
            DayCells cells{};
            bool exists = false; // a window row is stored
            bool judged = false; // cells come from the authenticated rows
        };
        struct CardRows {
            QString card;
            std::vector<SubjectRow> subjects; // by subject code once sorted
            std::array<bool, stats::kSummaryRowCount> summaryExists{};
        };
        // Found by hash and ordered once at the end: see WindowData.
        QHash<QString, int> index;
        std::vector<CardRows> cards;
        const auto cardRows = [&](const QString& card) -> CardRows& {
            auto found = index.constFind(card);
            if (found == index.cend()) {
                found = index.insert(card, static_cast<int>(cards.size()));
                cards.push_back({card, {}, {}});
            }
            return cards[*found];
        };
        {
            platform::NativeQuery rows(m_db, QStringLiteral("SELECT gno, kamoku FROM 出欠状況データ"));
            while (rows.next()) {
                const QString kamoku = rows.text(1);
                if (stats::isSubjectRow(kamoku)) {
                    cardRows(rows.text(0)).subjects.push_back({kamoku, {}, true, false});
                } else if (const std::optional<int> index = stats::summaryIndexOf(kamoku)) {
                    cardRows(rows.text(0)).summaryExists[*index] = true;
                }
            }
        }
        for (const CardWindow& window : m_window.cards) {
            CardRows& rows = cardRows(window.card);
            for (const auto& [subject, cells] : window.subjects)
                rows.subjects.push_back({subject, cells, false, true});
        }
        // One entry per subject of a card (a window row stored twice is written once), in order of code.
        for (CardRows& rows : cards) {
            std::stable_sort(rows.subjects.begin(), rows.subjects.end(),
                             [](const SubjectRow& a, const SubjectRow& b) { return a.subject < b.subject; });
            std::vector<SubjectRow> merged;
            merged.reserve(rows.subjects.size());
            for (SubjectRow& row : rows.subjects) {
                if (merged.empty() || merged.back().subject != row.subject) {
                    merged.push_back(std::move(row));
                    continue;
                }
                SubjectRow& kept = merged.back();
                kept.exists = kept.exists || row.exists;
                if (row.judged) {
                    kept.cells = row.cells;
                    kept.judged = true;
                }
            }
            rows.subjects = std::move(merged);
        }
        std::vector<const CardRows*> ordered;
        ordered.reserve(cards.size());
        for (const CardRows& rows : cards)
            if (!rows.subjects.empty())
                ordered.push_back(&rows);
        std::sort(ordered.begin(), ordered.end(), [](const CardRows* a, const CardRows* b) { return a->card < b->card; });
        const QHash<QString, LessonDays> lessonDaysOf(m_window.subjectLessonDays.begin(), m_window.subjectLessonDays.end());
        m_progress.setValue(kAfterStudentCells);
        m_progress.yieldToEvents();

        const qint64 total = static_cast<qint64>(ordered.size());
        if (total == 0)
            return false;

        qint64 done = 0;
        QVariantList values;
        for (const CardRows* card : ordered) {
            std::array<stats::DayCounts, kStatusWindowDays> counts{};
            for (const SubjectRow& row : card->subjects) {
                DayCells cells = row.cells;
                const auto lessonDays = lessonDaysOf.constFind(row.subject);
                if (lessonDays != lessonDaysOf.cend()) {
                    for (int d = 0; d < kStatusWindowDays; ++d)
                        if (lessonDays->test(d))
                            cells[d] = stats::countRebuiltCell(counts[d], cells[d]);
                }
                const bool changed = std::any_of(cells.begin(), cells.end(),
                                                 [](const std::optional<int>& cell) { return cell.has_value(); });
                values.clear();
                if (!row.exists) {
                    values << card->card << row.subject << m_start;
                    appendCells(values, cells);
                    m_subjectRowInserts.add(values);
                } else if (changed) {
                    appendCells(values, cells);
                    values << card->card << row.subject;
                    m_subjectRowUpdates.add(values);
                }
            }
            writeSummaryRows(card->card, card->summaryExists, counts);
            m_progress.setValue(kAfterStudentCells + share(kProgressMaximum - kAfterStudentCells, ++done, total));
        }
        m_subjectRowUpdates.flush();
        m_subjectRowInserts.flush();
        m_summaryRowUpdates.flush();
        m_summaryRowInserts.flush();
        m_progress.setValue(kProgressMaximum);
        m_progress.yieldToEvents();
        return true;
    }

    void writeSummaryRows(const QString& card, const std::array<bool, stats::kSummaryRowCount>& exists,
                          const std::array<stats::DayCounts, kStatusWindowDays>& counts)
    {
        constexpr int kDaySummary = static_cast<int>(stats::SummaryRow::DaySummary);
        constexpr int kAbsences = static_cast<int>(stats::SummaryRow::AbsenceCount);
        constexpr int kAttendances = static_cast<int>(stats::SummaryRow::AttendanceCount);
        std::array<DayCells, stats::kSummaryRowCount> rows{};
        for (int d = 0; d < kStatusWindowDays; ++d) {
            for (int t = 0; t < kDaySummary; ++t)
                rows[t][d] = stats::summaryCountCell(counts[d][t]);
            rows[kDaySummary][d] = stats::daySummaryCell(counts[d][kAbsences], counts[d][kAttendances]);
        }
        const std::optional<QString> rateText =
            stats::summaryRateText(rows[static_cast<int>(stats::SummaryRow::AbsenceCount)],
                                   rows[static_cast<int>(stats::SummaryRow::AttendanceCount)]);
        for (int t = 0; t < stats::kSummaryRowCount; ++t) {
            const DayCells& cells = rows[t];
            QVariant rate;
            if (t == static_cast<int>(stats::SummaryRow::DaySummary) && rateText)
                rate = *rateText;
            QVariantList values;
            appendCells(values, cells);
            const int run = stats::trailingDaysWithoutAttendance(cells);
            const QString kamoku = stats::kSummarySubjects[t];
            if (exists[t])
                m_summaryRowUpdates.add(values + QVariantList{rate, run, card, kamoku});
            else
                m_summaryRowInserts.add(QVariantList{card, kamoku, m_start} + values + QVariantList{rate, run});
        }
    }

    QSqlQuery& statement(const QString& sql) { return platform::cachedStatement(m_db, sql); }
    void execute(const QString& sql, const QVariantList& values)
    {
        QSqlQuery& query = statement(sql);
        platform::execPrepared(query, values);
        query.finish();
    }

    QSqlDatabase m_db;
    QDate m_start;
    QString m_startText;
    QString m_endText;
    RebuildProgress& m_progress;
    WindowData m_window;
    // Run at once on an embedded engine, sent many rows to a round trip to a server. A row still waiting is never one
    // that a later statement reads or writes: each subject's and each card's rows are written once.
    platform::BulkStatement m_tallyUpdates;
    platform::BulkStatement m_tallyInserts;
    platform::BulkStatement m_subjectRowUpdates;
    platform::BulkStatement m_subjectRowInserts;
    platform::BulkStatement m_summaryRowUpdates;
    platform::BulkStatement m_summaryRowInserts;
    QString m_lastDate;
    int m_lastDay = 0;
    std::vector<AuthRow> m_subjectRows;
};

} // namespace

QString tooManyLessonsMessage(const QString& subject)
{
    return QStringLiteral("科目コード=") + subject + QStringLiteral("で年間50回を越えています");
}

RebuildOutcome RebuildStatistics(const common::AppContext& context, const QDate& windowEnd, RebuildProgress& progress)
{
    return Rebuild(context, windowEnd, progress).run();
}

} // namespace statsweep
