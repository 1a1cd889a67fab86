/*
 * Performs a row-at-a-time rebuild of the attendance summaries. The summaries cover a 31-day
 * window ending at windowEnd. reset() clears the window and count columns and adds any missing
 * registration rows. steps() then runs six stages in a fixed order, each reading what earlier
 * stages wrote. First come per-subject lesson lists and per-student tallies built from 出席認証データ,
 * then the held-lesson counts. After that come lesson counts per subject and day, judgements per
 * student and day, and finally per-day totals with summary rows under the subjects 99990–99995.
 * The first stage that returns a Stop ends the run with its message.
 */
#include "RowAtATimeRebuild.h"

#include "platform/Database.h"
#include "platform/Values.h"

#include <QSqlQuery>
#include <array>
#include <optional>
#include <vector>

namespace rowatatime {

namespace {

using platform::runSql;

// The window is day 1 to day 31 and maps to the columns S1..S31.
constexpr int kDays = 31;
// Lesson lists and tallies have 50 slots each: shuseki1..50, with jigen1..50 in the lesson list.
constexpr int kSlots = 50;

// Null for an empty cell; anything else as it was read.
using Cells = std::array<QVariant, kDays>;

// numbered("S", 3, " = ?") gives "S1 = ?, S2 = ?, S3 = ?".
QString numbered(const QString& prefix, int count, const QString& suffix = {})
{
    QStringList columns;
    for (int i = 1; i <= count; ++i)
        columns << prefix + QString::number(i) + suffix;
    return columns.join(QStringLiteral(", "));
}
QString dayList() { return numbered(QStringLiteral("S"), kDays); }
QString dayAssignments() { return numbered(QStringLiteral("S"), kDays, QStringLiteral(" = ?")); }
// marks(3) gives "?, ?, ?".
QString marks(int count) { return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", ")); }

// These typed nulls bind as NULL of a definite type.
QVariant nullNumber() { return QVariant(QMetaType::fromType<int>()); }
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }

// Empty: no value, or a text of length 0.
bool isEmpty(const QVariant& value) { return value.isNull() || !value.isValid() || value.toString().isEmpty(); }
// Empty, empty text, or 0 as number or as the text "0".
bool isEmptyOrZero(const QVariant& value)
{
    // A text such as "0" counts as zero through its numeric reading. Text that toNumber cannot
    // read counts as non-zero.
    if (isEmpty(value))
        return true;
    const std::optional<double> number = platform::values::toNumber(value.toString());
    return number && *number == 0;
}
// A cell holding the number n.
bool holds(const QVariant& cell, int n)
{
    // An empty cell holds no number, so holds(cell, 0) is false for NULL or empty text.
    if (isEmpty(cell))
        return false;
    const std::optional<double> number = platform::values::toNumber(cell.toString());
    return number && *number == n;
}
// A cell that was never read, being invalid, is written back as a typed NULL.
QVariant cellOrNull(const QVariant& cell) { return cell.isValid() ? cell : nullNumber(); }

// first is the query column of day 1. The next kDays columns follow in day order.
Cells readCells(const QSqlQuery& query, int first)
{
    Cells cells;
    for (int d = 0; d < kDays; ++d)
        cells[d] = query.value(first + d);
    return cells;
}
QVariantList cellValues(const Cells& cells)
{
    QVariantList values;
    for (const QVariant& cell : cells)
        values << cellOrNull(cell);
    return values;
}

// " AND Skamoku IN (?, …)" with its values, or nothing for all subjects.
struct SubjectFilter {
    QString clause;
    QVariantList values;
    SubjectFilter(const QStringList& subjects, const QString& column, const QString& joiner)
    {
        // With no subjects the clause and its values stay empty, so queries run over every
        // subject.
        if (subjects.isEmpty())
            return;
        // For example, subjects {"A","B"} with Skamoku and WHERE give " WHERE Skamoku IN (?, ?)".
        clause = QStringLiteral(" %1 %2 IN (%3)").arg(joiner, column, marks(static_cast<int>(subjects.size())));
        for (const QString& subject : subjects)
            values << subject;
    }
};

// Holds one run's connection, the window start and both window ends as short-date text. The texts
// are compared with Sdate as strings, so the query filters depend on toShortDate sorting like
// Sdate. For example, a windowEnd on the 31st of a month gives a start on the 1st.
class OldRun {
public:
    OldRun(const QSqlDatabase& db, const QDate& windowEnd, const QStringList& subjects)
        : m_db(db), m_start(windowEnd.addDays(-(kDays - 1))),
          m_startText(platform::values::toShortDate(m_start)), m_endText(platform::values::toShortDate(windowEnd)),
          m_subjects(subjects)
    {
    }

    void reset()
    {
        // Every row, of every subject, gets Symd set to the window start and its day cells and
        // SGsur cleared.
        runSql(m_db, QStringLiteral("UPDATE 出欠状況データ SET Symd = ?, %1, SGsur = NULL")
                         .arg(numbered(QStringLiteral("S"), kDays, QStringLiteral(" = NULL"))),
               {m_start});
        // Every registration gets a row even without any attendance, so dayCounts later sees it
        // and fills its lesson days with 0.
        runSql(m_db, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku) SELECT DISTINCT r.Gno, r.Kamoku FROM 履修データ r "
                                    "WHERE NOT EXISTS (SELECT 1 FROM 出欠状況データ w WHERE w.gno = r.Gno AND w.kamoku = r.Kamoku)"));
        runSql(m_db, QStringLiteral("UPDATE 出欠状況科目ファイル SET Symd = ?, %1, SGsur = NULL")
                         .arg(numbered(QStringLiteral("S"), kDays, QStringLiteral(" = NULL"))),
               {m_start});
        // Tally slots become empty text and the counts 0, on kbn 0 and kbn 1 rows alike. The jigen
        // columns are left as they are.
        runSql(m_db, QStringLiteral("UPDATE 科目別出欠状況データ SET %1, scnt = 0, jcnt = 0")
                         .arg(numbered(QStringLiteral("shuseki"), kSlots, QStringLiteral(" = ''"))));
    }

    // The order matters. tallies looks slots up in the lists that lessonLists writes, lessonsHeld
    // counts those slots, and dayCounts reads the cells that subjectWindows and studentCells
    // write. Stages already run keep their writes when a later one stops.
    RowAtATimeOutcome steps()
    {
        if (auto stop = lessonLists())
            return *stop;
        if (auto stop = tallies())
            return *stop;
        if (auto stop = lessonsHeld())
            return *stop;
        if (auto stop = subjectWindows())
            return *stop;
        if (auto stop = studentCells())
            return *stop;
        if (auto stop = dayCounts())
            return *stop;
        return {true, {}};
    }

private:
    using Stop = std::optional<RowAtATimeOutcome>;
    static Stop stop(const QString& message) { return RowAtATimeOutcome{false, message}; }

    // ---- Step 2 ----
    Stop lessonLists()
    {
        const SubjectFilter filter(m_subjects, QStringLiteral("Skamoku"), QStringLiteral("WHERE"));
        struct Lesson {
            QString subject, date;
            QVariant period;
        };
        std::vector<Lesson> lessons;
        {
            // Lessons are distinct and sorted by subject, date and period, so slot numbers follow
            // that order within each subject.
            QSqlQuery query = runSql(m_db,
                                     QStringLiteral("SELECT DISTINCT Skamoku, Sdate, Sjigen FROM 出席認証データ%1 "
                                                    "ORDER BY Skamoku, Sdate, Sjigen").arg(filter.clause),
                                     filter.values);
            while (query.next())
                lessons.push_back({query.value(0).toString(), query.value(1).toString(), query.value(2)});
        }
        if (lessons.empty())
            return stop(QStringLiteral("出席認証データがありません"));
        size_t i = 0;
        while (i < lessons.size()) {
            const QString subject = lessons[i].subject;
            // A subject without a list row gets one whose 50 slots are empty text.
            if (!platform::scalarSql(m_db, QStringLiteral("SELECT kamoku FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = 0"),
                                     {subject}).isValid())
                runSql(m_db, QStringLiteral("INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, %1) VALUES (?, 0, '', %2)")
                                 .arg(numbered(QStringLiteral("shuseki"), kSlots), marks(kSlots)),
                       QVariantList{subject} + QVariantList(kSlots, QStringLiteral("")));
            QStringList assignments;
            QVariantList values;
            int slot = 0;
            for (; i < lessons.size() && lessons[i].subject == subject; ++i) {
                // The 51st lesson of a subject stops the run. Subjects before it have already been
                // written.
                if (++slot > kSlots)
                    return stop(QStringLiteral("科目コード=") + subject + QStringLiteral("で年間50回を越えています"));
                assignments << QStringLiteral("shuseki%1 = ?, jigen%1 = ?").arg(slot);
                values << lessons[i].date << lessons[i].period;
            }
            // Only slots 1..n are assigned. Slots beyond n keep their earlier contents.
            runSql(m_db, QStringLiteral("UPDATE 科目別出欠状況データ SET %1 WHERE kamoku = ? AND kbn = 0")
                             .arg(assignments.join(QStringLiteral(", "))),
                   values + QVariantList{subject});
        }
        return {};
    }

    // ---- Step 3 ----
    Stop tallies()
    {
        const SubjectFilter filter(m_subjects, QStringLiteral("Skamoku"), QStringLiteral("WHERE"));
        struct Row {
            QString subject, date, card;
            QVariant period, judgement;
        };
        std::vector<Row> rows;
        {
            QSqlQuery query = runSql(m_db,
                                     QStringLiteral("SELECT Skamoku, Sdate, Sjigen, Sgno, Shantei FROM 出席認証データ%1 "
                                                    "ORDER BY Skamoku, Sdate, Sjigen, Sgno").arg(filter.clause),
                                     filter.values);
            while (query.next())
                rows.push_back({query.value(0).toString(), query.value(1).toString(), query.value(3).toString(),
                                query.value(2), query.value(4)});
        }
        if (rows.empty())
            return stop(QStringLiteral("出席認証データがありません"));
        QStringList listKeys; // date followed by period of each slot of the current subject
        QString subject;
        for (size_t n = 0; n < rows.size(); ++n) {
            const Row& row = rows[n];
            // The first row and each change of subject reload that subject's list keys, since rows
            // arrive grouped by subject.
            if (n == 0 || row.subject != subject) {
                subject = row.subject;
                QSqlQuery list = runSql(m_db, QStringLiteral("SELECT %1, %2 FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = 0")
                                                  .arg(numbered(QStringLiteral("shuseki"), kSlots), numbered(QStringLiteral("jigen"), kSlots)),
                                        {subject});
                if (!list.next())
                    return stop(QStringLiteral("エラー0001"));
                listKeys.clear();
                for (int s = 0; s < kSlots; ++s)
                    listKeys << list.value(s).toString() + list.value(kSlots + s).toString();
            }
            const int slot = static_cast<int>(listKeys.indexOf(row.date + row.period.toString())) + 1;
            // indexOf returns -1 for a lesson missing from the list, which makes slot 0 and stops
            // the run.
            if (slot == 0)
                return stop(QStringLiteral("エラー0001"));
            const QVariantList key{subject, row.card};
            const QVariant judgement = row.judgement.isNull() ? nullText() : QVariant(row.judgement.toString());
            // A judgement counts toward scnt unless it is empty or zero.
            const int attended = isEmptyOrZero(row.judgement) ? 0 : 1;
            const QVariant scnt = platform::scalarSql(
                m_db, QStringLiteral("SELECT scnt FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = 1 AND Gno = ?"), key);
            // An existing tally gets jcnt set to the current slot, the judgement in that slot, and
            // scnt raised by 0 or 1. For example, scnt 2 plus judgement "1" gives 3.
            if (scnt.isValid()) {
                runSql(m_db, QStringLiteral("UPDATE 科目別出欠状況データ SET jcnt = ?, shuseki%1 = ?, scnt = ? "
                                            "WHERE kamoku = ? AND kbn = 1 AND Gno = ?").arg(slot),
                       QVariantList{slot, judgement, scnt.toInt() + attended} + key);
            } else {
                // A new tally row has empty text in every slot except the current one.
                QVariantList slotValues(kSlots, QStringLiteral(""));
                slotValues[slot - 1] = judgement;
                runSql(m_db, QStringLiteral("INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, jcnt, scnt, %1) "
                                            "VALUES (?, 1, ?, ?, ?, %2)").arg(numbered(QStringLiteral("shuseki"), kSlots), marks(kSlots)),
                       key + QVariantList{slot, attended} + slotValues);
            }
        }
        return {};
    }

    // ---- Step 4 ----
    Stop lessonsHeld()
    {
        const SubjectFilter filter(m_subjects, QStringLiteral("kamoku"), QStringLiteral("AND"));
        std::vector<std::pair<QString, int>> lists;
        {
            QSqlQuery query = runSql(m_db, QStringLiteral("SELECT kamoku, %1 FROM 科目別出欠状況データ WHERE kbn = 0%2")
                                               .arg(numbered(QStringLiteral("shuseki"), kSlots), filter.clause),
                                     filter.values);
            while (query.next()) {
                int held = 0;
                // Counting stops at the first empty slot. With slots 1–3 filled, 4 empty and 5
                // filled, held is 3.
                while (held < kSlots && !isEmpty(query.value(1 + held)))
                    ++held;
                lists.emplace_back(query.value(0).toString(), held);
            }
        }
        if (lists.empty())
            return stop(QStringLiteral("エラー0001"));
        // Every tally row of the subject gets jcnt replaced by the number of lessons held.
        for (const auto& [subject, held] : lists)
            runSql(m_db, QStringLiteral("UPDATE 科目別出欠状況データ SET jcnt = ? WHERE kamoku = ? AND kbn = 1"), {held, subject});
        return {};
    }

    int dayOf(const QString& dateText) const
    {
        const std::optional<QDate> date = platform::values::parseDate(dateText);
        // Day 1 is m_start, and dates outside the window fall below 1 or above 31. An unparsable
        // date gives 0, which callers skip.
        return date ? static_cast<int>(m_start.daysTo(*date)) + 1 : 0;
    }

    // ---- Step 5 ----
    Stop subjectWindows()
    {
        const SubjectFilter filter(m_subjects, QStringLiteral("Skamoku"), QStringLiteral("AND"));
        std::vector<std::pair<QString, QString>> days;
        {
            // Each subject and date appears once, whatever the number of periods that day.
            QSqlQuery query = runSql(m_db, QStringLiteral("SELECT DISTINCT Skamoku, Sdate FROM 出席認証データ "
                                                          "WHERE Sdate >= ? AND Sdate <= ?%1 ORDER BY Skamoku, Sdate").arg(filter.clause),
                                     QVariantList{m_startText, m_endText} + filter.values);
            while (query.next())
                days.emplace_back(query.value(0).toString(), query.value(1).toString());
        }
        if (days.empty())
            return stop(QStringLiteral("出席認証データがありません"));
        size_t i = 0;
        while (i < days.size()) {
            const QString subject = days[i].first;
            QSqlQuery found = runSql(m_db, QStringLiteral("SELECT %1 FROM 出欠状況科目ファイル WHERE Jkamoku = ?").arg(dayList()), {subject});
            const bool exists = found.next();
            Cells cells = exists ? readCells(found, 0) : Cells{};
            // The read is finished before the same table is updated or inserted.
            found.finish();
            for (; i < days.size() && days[i].first == subject; ++i) {
                const int d = dayOf(days[i].second);
                if (d >= 1 && d <= kDays)
                    cells[d - 1] = (isEmpty(cells[d - 1]) ? 0 : cells[d - 1].toInt()) + 1;
            }
            if (exists)
                runSql(m_db, QStringLiteral("UPDATE 出欠状況科目ファイル SET %1 WHERE Jkamoku = ?").arg(dayAssignments()),
                       cellValues(cells) + QVariantList{subject});
            else
                runSql(m_db, QStringLiteral("INSERT INTO 出欠状況科目ファイル (Jkamoku, Symd, %1) VALUES (?, ?, %2)").arg(dayList(), marks(kDays)),
                       QVariantList{subject, m_start} + cellValues(cells));
        }
        return {};
    }

    // ---- Step 6 ----
    Stop studentCells()
    {
        const SubjectFilter filter(m_subjects, QStringLiteral("Skamoku"), QStringLiteral("AND"));
        struct Row {
            QString card, date, subject;
            QVariant judgement;
        };
        std::vector<Row> rows;
        {
            // Within a card's subject the rows come by date and period, so the latest lesson of a day is read last.
            QSqlQuery query = runSql(m_db, QStringLiteral("SELECT SGno, Sdate, Skamoku, Shantei FROM 出席認証データ "
                                                          "WHERE Sdate >= ? AND Sdate <= ?%1 ORDER BY SGno, Skamoku, Sdate, Sjigen")
                                               .arg(filter.clause),
                                     QVariantList{m_startText, m_endText} + filter.values);
            while (query.next())
                rows.push_back({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3)});
        }
        if (rows.empty())
            return stop(QString());
        size_t i = 0;
        while (i < rows.size()) {
            const QString card = rows[i].card;
            const QString subject = rows[i].subject;
            QSqlQuery found = runSql(m_db, QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(dayList()),
                                     {card, subject});
            const bool exists = found.next();
            Cells cells = exists ? readCells(found, 0) : Cells{};
            found.finish();
            // One card and subject are handled at a time. A later period on the same day
            // overwrites the cell, so the last lesson's judgement stays. A NULL judgement ends up
            // as NULL through cellOrNull.
            for (; i < rows.size() && rows[i].card == card && rows[i].subject == subject; ++i) {
                const int d = dayOf(rows[i].date);
                if (d >= 1 && d <= kDays)
                    cells[d - 1] = rows[i].judgement.isNull() ? QVariant() : rows[i].judgement;
            }
            if (exists)
                runSql(m_db, QStringLiteral("UPDATE 出欠状況データ SET %1 WHERE gno = ? AND kamoku = ?").arg(dayAssignments()),
                       cellValues(cells) + QVariantList{card, subject});
            else
                runSql(m_db, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, %1) VALUES (?, ?, ?, %2)").arg(dayList(), marks(kDays)),
                       QVariantList{card, subject, m_start} + cellValues(cells));
        }
        return {};
    }

    // ---- Step 7 ----
    struct Counts {
        // Per-day counts for the card being processed, reset at each change of card.
        std::array<int, kDays> absences{}, attendances{}, lates{}, earlyLeaves{};
    };

    Stop dayCounts()
    {
        const SubjectFilter filter(m_subjects, QStringLiteral("kamoku"), QStringLiteral("AND"));
        struct Row {
            QString card, subject;
            Cells cells;
        };
        std::vector<Row> rows;
        {
            // The summary subjects 99990–99995 are excluded, so rows written by writeSummaryRows
            // are not counted again.
            QSqlQuery query = runSql(m_db, QStringLiteral("SELECT gno, kamoku, %1 FROM 出欠状況データ "
                                                          "WHERE (kamoku < '99990' OR kamoku > '99995')%2 ORDER BY gno, kamoku")
                                               .arg(dayList(), filter.clause),
                                     filter.values);
            while (query.next())
                rows.push_back({query.value(0).toString(), query.value(1).toString(), readCells(query, 2)});
        }
        if (rows.empty())
            return stop(QStringLiteral("出欠状況データがありません"));
        Counts counts;
        std::optional<Cells> lessonDays;
        for (size_t n = 0; n < rows.size(); ++n) {
            Row& row = rows[n];
            // Rows come ordered by gno, so a change of card means the previous card is complete
            // and its summaries can be written.
            if (n > 0 && row.card != rows[n - 1].card) {
                writeSummaryRows(rows[n - 1].card, counts);
                counts = Counts{};
            }
            if (n == 0 || row.card != rows[n - 1].card || row.subject != rows[n - 1].subject) {
                QSqlQuery found = runSql(m_db, QStringLiteral("SELECT %1 FROM 出欠状況科目ファイル WHERE Jkamoku = ?").arg(dayList()),
                                         {row.subject});
                // Lesson days are read once for each new card and subject pair.
                lessonDays = found.next() ? std::optional<Cells>(readCells(found, 0)) : std::nullopt;
            }
            // A subject without a window row has no lesson days, so its cells are neither counted
            // nor changed.
            if (!lessonDays)
                continue;
            bool changed = false;
            for (int d = 0; d < kDays; ++d) {
                if (isEmpty((*lessonDays)[d]))
                    continue;
                QVariant& cell = row.cells[d];
                // On a lesson day, an empty or zero cell counts as an absence, and an empty cell
                // is set to 0. A cell already holding 0 is left as it is.
                if (isEmptyOrZero(cell)) {
                    if (!holds(cell, 0)) {
                        cell = 0;
                        changed = true;
                    }
                    ++counts.absences[d];
                } else {
                    ++counts.attendances[d];
                }
                // Codes 2 and 4 count in lates, and codes 3 and 4 count in earlyLeaves. Absences
                // and attendances alike can be counted here.
                if (holds(cell, 2) || holds(cell, 4))
                    ++counts.lates[d];
                if (holds(cell, 3) || holds(cell, 4))
                    ++counts.earlyLeaves[d];
            }
            // Only rows that had a cell filled with 0 are written back.
            if (changed)
                runSql(m_db, QStringLiteral("UPDATE 出欠状況データ SET %1 WHERE gno = ? AND kamoku = ?").arg(dayAssignments()),
                       cellValues(row.cells) + QVariantList{row.card, row.subject});
        }
        // The last card's summaries are written here, since no later card change triggers them.
        // rows is non-empty at this point.
        writeSummaryRows(rows.back().card, counts);
        return {};
    }

    void writeSummaryRows(const QString& card, const Counts& counts)
    {
        // t = 0..3 write the absence, attendance, late and early-leave counts to subjects
        // 99990–99993. t = 4 (99994) gets every cell NULL. t = 5 (99995) gets a class of each day.
        const std::array<const std::array<int, kDays>*, 4> counters{&counts.absences, &counts.attendances, &counts.lates,
                                                                   &counts.earlyLeaves};
        for (int t = 0; t <= 5; ++t) {
            const QString kamoku = QStringLiteral("9999%1").arg(t);
            Cells cells;
            for (int d = 0; d < kDays; ++d) {
                if (t < 4) {
                    // A count of zero leaves the cell NULL.
                    if ((*counters[t])[d] != 0)
                        cells[d] = (*counters[t])[d];
                } else if (t == 5) {
                    const int a = counts.absences[d];
                    const int p = counts.attendances[d];
                    // The day class is 2 with no absences and some attendances, 1 with both, and 0
                    // with absences only. A day without counts stays NULL.
                    if (a == 0 && p > 0)
                        cells[d] = 2;
                    else if (a > 0 && p > 0)
                        cells[d] = 1;
                    else if (a > 0)
                        cells[d] = 0;
                }
            }
            int run = 0;
            // renzoku counts trailing empty or zero days backward from day 31. For example, days
            // 29–31 empty and day 28 holding 3 give 3.
            for (int d = kDays - 1; d >= 0 && isEmptyOrZero(cells[d]); --d)
                ++run;
            QStringList extra{QStringLiteral("renzoku = ?")};
            QVariantList extraValues{run};
            if (t == 5) {
                int attended = 0;
                int divisor = 0;
                for (int d = 0; d < kDays; ++d) {
                    attended += counts.attendances[d];
                    divisor += counts.absences[d] + counts.attendances[d];
                }
                if (divisor != 0) {
                    extra << QStringLiteral("SGsur = ?");
                    // The rate is attendances over absences plus attendances, as a percentage with
                    // one decimal. For example, 9 of 12 gives 75.0. With no counted day, SGsur is
                    // not assigned and keeps what reset left.
                    extraValues << platform::values::formatOneDecimal(100.0 * attended / divisor);
                }
            }
            const QVariantList key{card, kamoku};
            // A missing summary row is inserted with Symd set to the window start before the
            // update fills it.
            if (!platform::scalarSql(m_db, QStringLiteral("SELECT gno FROM 出欠状況データ WHERE gno = ? AND kamoku = ?"), key).isValid())
                runSql(m_db, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd) VALUES (?, ?, ?)"), key + QVariantList{m_start});
            runSql(m_db, QStringLiteral("UPDATE 出欠状況データ SET %1, %2 WHERE gno = ? AND kamoku = ?")
                             .arg(dayAssignments(), extra.join(QStringLiteral(", "))),
                   cellValues(cells) + extraValues + key);
        }
    }

    QSqlDatabase m_db;
    QDate m_start;
    QString m_startText;
    QString m_endText;
    QStringList m_subjects;
};

} // namespace

void rowAtATimeReset(const QSqlDatabase& attendance, const QDate& windowEnd)
{
    // reset uses no subject filter, so the whole window is cleared.
    OldRun(attendance, windowEnd, {}).reset();
}

RowAtATimeOutcome rowAtATimeSteps(const QSqlDatabase& attendance, const QDate& windowEnd, const QStringList& subjects)
{
    // An empty subjects list rebuilds every subject. Otherwise each stage reads only the listed
    // subjects.
    return OldRun(attendance, windowEnd, subjects).steps();
}

RowAtATimeOutcome RebuildRowAtATime(const QSqlDatabase& attendance, const QDate& windowEnd)
{
    rowAtATimeReset(attendance, windowEnd);
    // The subjects argument is left at its default.
    return rowAtATimeSteps(attendance, windowEnd);
}

} // namespace rowatatime
