#include "StatisticsRebuild.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include "platform/NativeStatements.h"
#include "platform/Values.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace statsweep {

namespace stats = common::stats;
using stats::DayCells;
using stats::kMaxLessonsPerSubject;
using stats::kStatusWindowDays;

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

QStringList dayColumns()
{
    QStringList columns;
    for (int d = 1; d <= kStatusWindowDays; ++d)
        columns << stats::dayColumn(d);
    return columns;
}

QStringList slotColumns()
{
    QStringList columns;
    for (int i = 1; i <= kMaxLessonsPerSubject; ++i)
        columns << stats::slotColumn(i);
    return columns;
}

QStringList periodColumns()
{
    QStringList columns;
    for (int i = 1; i <= kMaxLessonsPerSubject; ++i)
        columns << stats::periodColumn(i);
    return columns;
}

const QString kTallyTable = QStringLiteral("科目別出欠状況データ");
const QString kWindowTable = QStringLiteral("出欠状況データ");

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

bool isAttended(const QVariant& judgement)
{
    if (judgement.isNull())
        return false;
    if (isWholeNumber(judgement))
        return judgement.toLongLong() != 0;
    const QString text = judgement.toString().trimmed();
    return !text.isEmpty() && text != QLatin1String("0") && platform::values::toNumber(text) != 0.0;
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

// Everything the rebuild learns of the window while it goes through the subjects.
struct WindowData {
    std::map<QString, std::set<int>> subjectLessonDays;       // subject -> days 1..31 with a lesson
    std::map<QString, std::map<QString, DayCells>> cardCells; // card -> subject -> judgements
    qint64 rows = 0;
};

class Rebuild {
public:
    Rebuild(const common::AppContext& context, const QDate& windowEnd, RebuildProgress& progress)
        : m_db(context.attendance), m_start(windowEnd.addDays(-(kStatusWindowDays - 1))),
          m_startText(platform::values::toShortDate(m_start)),
          m_endText(platform::values::toShortDate(windowEnd)), m_progress(progress),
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

    std::vector<AuthRow> subjectRows(const QString& subject)
    {
        static const QString kRowsOfSubject = QStringLiteral(
            "SELECT Sdate, Sjigen, Sgno, Shantei FROM 出席認証データ WHERE Skamoku = ? ORDER BY Sdate, Sjigen, Sgno");
        static const QString kRowsWithoutSubject = QStringLiteral(
            "SELECT Sdate, Sjigen, Sgno, Shantei FROM 出席認証データ WHERE Skamoku = ? OR Skamoku IS NULL "
            "ORDER BY Sdate, Sjigen, Sgno");
        std::vector<AuthRow> rows;
        platform::NativeQuery query(m_db, subject.isEmpty() ? kRowsWithoutSubject : kRowsOfSubject, {subject});
        while (query.next())
            rows.push_back({query.text(0), query.value(1), query.text(2), query.value(3)});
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
            const std::vector<AuthRow> rows = subjectRows(subject);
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
            if (isAttended(row.judgement))
                ++tally.attended;
            noteWindowDay(subject, row);
        }
        writeLessonList(subject, lessons);
        writeTallies(subject, static_cast<int>(lessons.size()), rows, tallies);
        return {};
    }

    void noteWindowDay(const QString& subject, const AuthRow& row)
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
        m_window.subjectLessonDays[subject].insert(day);
        // Rows come by date and period: a later lesson of the day overwrites an earlier one.
        DayCells& cells = m_window.cardCells[row.card].try_emplace(subject).first->second;
        cells[day - 1] = stats::cellValue(row.judgement);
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
            for (int day : days)
                cells[day - 1] = 1;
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
        struct CardRows {
            std::map<QString, std::pair<DayCells, bool>> subjects; // cells, row exists
            std::array<bool, stats::kSummaryRowCount> summaryExists{};
        };
        std::map<QString, CardRows> cards;
        std::set<QString> cardsWithSubjectRows;
        {
            platform::NativeQuery rows(m_db, QStringLiteral("SELECT gno, kamoku FROM 出欠状況データ"));
            while (rows.next()) {
                const QString card = rows.text(0);
                const QString kamoku = rows.text(1);
                if (stats::isSubjectRow(kamoku)) {
                    cards[card].subjects[kamoku] = {DayCells{}, true};
                } else if (const std::optional<int> index = stats::summaryIndexOf(kamoku)) {
                    cards[card].summaryExists[*index] = true;
                }
            }
        }
        for (auto& [card, subjects] : m_window.cardCells)
            for (auto& [subject, cells] : subjects) {
                auto& entry = cards[card].subjects[subject];
                entry.first = cells;
            }
        m_progress.setValue(kAfterStudentCells);
        m_progress.yieldToEvents();

        qint64 total = 0;
        for (const auto& [card, rows] : cards)
            if (!rows.subjects.empty())
                ++total;
        if (total == 0)
            return false;

        qint64 done = 0;
        for (auto& [card, rows] : cards) {
            if (rows.subjects.empty())
                continue;
            std::array<int, kStatusWindowDays> absences{}, attendances{}, lates{}, earlyLeaves{};
            for (auto& [subject, entry] : rows.subjects) {
                DayCells& cells = entry.first;
                const auto lessonDays = m_window.subjectLessonDays.find(subject);
                bool changed = false;
                if (lessonDays != m_window.subjectLessonDays.end()) {
                    for (int day : lessonDays->second) {
                        std::optional<int>& cell = cells[day - 1];
                        if (cell.value_or(0) == 0) {
                            cell = 0;
                            ++absences[day - 1];
                        } else {
                            ++attendances[day - 1];
                        }
                        if (*cell == 2 || *cell == 4)
                            ++lates[day - 1];
                        if (*cell == 3 || *cell == 4)
                            ++earlyLeaves[day - 1];
                    }
                }
                for (const std::optional<int>& cell : cells)
                    changed = changed || cell.has_value();
                QVariantList values;
                appendCells(values, cells);
                if (!entry.second)
                    m_subjectRowInserts.add(QVariantList{card, subject, m_start} + values);
                else if (changed)
                    m_subjectRowUpdates.add(values + QVariantList{card, subject});
            }
            writeSummaryRows(card, rows.summaryExists, absences, attendances, lates, earlyLeaves);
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
                          const std::array<int, kStatusWindowDays>& absences,
                          const std::array<int, kStatusWindowDays>& attendances,
                          const std::array<int, kStatusWindowDays>& lates,
                          const std::array<int, kStatusWindowDays>& earlyLeaves)
    {
        const std::array<const std::array<int, kStatusWindowDays>*, 4> counts{&absences, &attendances, &lates, &earlyLeaves};
        int attendedDays = 0;
        int lessonDays = 0;
        for (int d = 0; d < kStatusWindowDays; ++d) {
            attendedDays += attendances[d];
            lessonDays += absences[d] + attendances[d];
        }
        for (int t = 0; t < stats::kSummaryRowCount; ++t) {
            DayCells cells{};
            QVariant rate;
            for (int d = 0; d < kStatusWindowDays; ++d) {
                if (t < 4) {
                    if ((*counts[t])[d] != 0)
                        cells[d] = (*counts[t])[d];
                } else if (t == 5) {
                    if (const auto status = stats::dayStatusOf(absences[d], attendances[d]))
                        cells[d] = static_cast<int>(*status);
                }
            }
            if (t == 5)
                if (const std::optional<QString> text = stats::attendanceRateText(attendedDays, lessonDays))
                    rate = *text;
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
