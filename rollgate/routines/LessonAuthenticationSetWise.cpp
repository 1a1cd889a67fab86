/*
 * Does the row-by-row way's writes with few statements: cards and registrations are read once per
 * lesson, the lesson's stored authenticated rows are loaded into memory, merged there with the raw
 * rows and written back in batches. addCards returns the subject's registered students, which
 * storeLesson hands to the statistics and the absentee fill. storeLesson returns false, before any
 * write of its own, whenever the stored rows or the statistics hold a state only the row-by-row
 * way handles; the caller then stores the lesson that way. Absences are filled on the statistics'
 * loaded window rows, written in one go afterwards.
 */
#include "LessonAuthenticationSetWise.h"
#include "common/Judgement.h"
#include "common/stats/AttendanceStatus.h"
#include "common/stats/LessonStatistics.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include "platform/NativeStatements.h"
#include "platform/Values.h"
#include <QDate>
#include <QSet>
#include <map>
#include <optional>
#include <unordered_map>

namespace rollgate::setwise {

using namespace authrows;
using common::stats::LoadedRows;

namespace {

// How many card numbers go into one "IN (…)" list.
constexpr int kCardsPerRead = 400;

// A card missing from the map reads as Card{} through operator[]: unknown to the master and not a
// teacher, as the row-by-row lookup treats a card it cannot find.
struct Card {
    bool known = false;   // 学生マスター has a row for it
    bool teacher = false; // its first row has the teacher grade
};

// The first student master row of each card, as a lookup by number finds it.
std::unordered_map<QString, Card> readCards(const QSqlDatabase& master, const std::vector<RawRow>& rows)
{
    QStringList numbers;
    for (const RawRow& row : rows)
        numbers << row.cardNo;
    // Each number is asked once; 950 distinct numbers are read in three queries of 400, 400 and
    // 150.
    numbers.removeDuplicates();
    std::unordered_map<QString, Card> cards;
    for (qsizetype from = 0; from < numbers.size(); from += kCardsPerRead) {
        QVariantList values;
        // The condition text for this slice comes back from textInList, and values, passed to it
        // empty, is then bound to the query.
        const QString ofCards = platform::textInList(master, QStringLiteral("Gno"), numbers.mid(from, kCardsPerRead), values);
        platform::NativeQuery query(master, QStringLiteral("SELECT Gno, gakunen FROM 学生マスター WHERE %1").arg(ofCards),
                                    values);
        while (query.next()) {
            const QString number = query.text(0);
            // Only the first row per number counts, as a single lookup by number returns it; later
            // rows under the same number are ignored.
            if (cards.count(number))
                continue;
            cards[number] = Card{true, common::isTeacherGrade(query.text(1))};
        }
    }
    return cards;
}

// One authenticated row of the target lesson as it stands, stored or made here.
struct AuthRow {
    bool stored = false; // existed before this lesson
    // Made by this lesson: written by the bulk insert and never by the updates, whatever flags a
    // later raw row sets.
    bool isNew = false;
    // A stored teacher row to rewrite with the raw judgement, the widened span and Sgyo.
    bool teacherUpdate = false;
    // A stored student row whose exit is rewritten.
    bool exitUpdate = false;
    // The values the row is written with; sgyo stays invalid unless a second raw row of the same
    // teacher card met the row.
    QVariant entry, exit, judgement, judgementText, sgyo;
};

// Absences of registered students with nothing on the lesson's day, on the rows the statistics read.
// Returns false when the subject has no window row.
bool fillAbsentees(const QSqlDatabase& attendance, LoadedRows& windows, const QStringList& registered,
                   const LessonKey& target)
{
    QVariant windowStart;
    {
        platform::NativeQuery first(attendance,
                                    QStringLiteral("SELECT Symd FROM 出欠状況データ WHERE kamoku = ? LIMIT 1"),
                                    {target.subject});
        if (!first.next())
            return false;
        windowStart = first.value(0);
    }
    const std::optional<int> dayInWindow = lessonDayInWindow(windowStart, target.date);
    // Outside the window nothing changes, yet the caller still writes the windows and shows step
    // 50.
    if (!dayInWindow)
        return true;
    const int day = *dayInWindow;
    const int symd = windows.column(QStringLiteral("Symd"));
    const int s1 = windows.column(common::stats::dayColumn(1));
    // Day cells are addressed by offset from the first day column: day 5 is column s1 + 4.
    const int cell = s1 + day - 1;
    if (!windows.hasColumn(cell))
        windows.complete(attendance);
    const int run = windows.column(QStringLiteral("renzoku"));
    const QString absences = QStringLiteral("99990");
    const QString daySummary = QStringLiteral("99995");

    for (const QString& student : registered) {
        // A student whose number is Null gets rows that "gno = ?" never finds again, as in SQL.
        LoadedRows::Row* subjectRow = windows.find({student, target.subject});
        QVariant rowStart = windowStart;
        QVariant subjectCell;
        if (subjectRow) {
            rowStart = subjectRow->values[symd];
            subjectCell = subjectRow->values[cell];
        } else {
            // The added row is looked up again rather than kept: for a Null number the find fails,
            // subjectRow stays null and no 0 is set, as an UPDATE by gno = ? would match nothing.
            LoadedRows::Row& added = windows.add({student, target.subject});
            LoadedRows::set(added, symd, windowStart);
            subjectRow = windows.find({student, target.subject});
        }
        if (!isEmpty(subjectCell))
            continue;
        if (subjectRow)
            LoadedRows::set(*subjectRow, cell, 0);

        // A filled day cell on the 99990 row is left as it is, so the same day is not counted
        // twice.
        if (LoadedRows::Row* absenceRow = windows.find({student, absences})) {
            if (isEmpty(absenceRow->values[cell]))
                LoadedRows::set(*absenceRow, cell, 1);
        } else {
            LoadedRows::Row& added = windows.add({student, absences});
            // New 99990 and 99995 rows start at the student's own window start, which may differ
            // from the subject's first row.
            LoadedRows::set(added, symd, rowStart);
            LoadedRows::set(added, cell, 1);
        }

        LoadedRows::Row* summaryRow = windows.find({student, daySummary});
        // A missing summary row reads as all-empty cells, the same list the row-by-row way builds
        // from a missing row.
        QVariantList cells(common::stats::kStatusWindowDays);
        if (summaryRow)
            for (int i = 0; i < common::stats::kStatusWindowDays; ++i)
                cells[i] = summaryRow->values[s1 + i];
        const auto [today, streak] = absentDaySummary(cells, day);
        if (!summaryRow) {
            LoadedRows::Row& added = windows.add({student, daySummary});
            LoadedRows::set(added, symd, rowStart);
            LoadedRows::set(added, cell, today);
            LoadedRows::set(added, run, streak);
        } else {
            LoadedRows::set(*summaryRow, cell, today);
            LoadedRows::set(*summaryRow, run, streak);
        }
    }
    return true;
}

} // namespace

QStringList addCards(const QSqlDatabase& master, const QSqlDatabase& attendance, const std::vector<RawRow>& rows,
                     const QString& subject, bool registerAll)
{
    // Cards not in the result stay out of the map until operator[] below adds them as unknown
    // non-teachers.
    std::unordered_map<QString, Card> cards = readCards(master, rows);
    QStringList registered;
    {
        // All students registered for the subject, not just the lesson's, since absentees are
        // filled for each of them.
        platform::NativeQuery query(attendance, QStringLiteral("SELECT Gno FROM 履修データ WHERE Kamoku = ?"), {subject});
        while (query.next())
            registered << query.text(0);
    }
    if (registerAll) {
        // Keeps a card that appears on several raw rows from being registered twice in one batch.
        QSet<QString> known(registered.begin(), registered.end());
        platform::BulkStatement insert(attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"));
        for (const RawRow& row : rows) {
            if (cards[row.cardNo].teacher || known.contains(row.cardNo))
                continue;
            insert.add({row.cardNo, subject});
            known.insert(row.cardNo);
            // New registrations join the returned list, so the statistics and the absentee fill
            // see them without another read.
            registered << row.cardNo;
        }
        // Flushed before the master inserts, keeping the row-by-row order: registrations first.
        insert.flush();
    }
    platform::BulkStatement insert(master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname) VALUES (?, ?)"));
    for (const RawRow& row : rows) {
        Card& card = cards[row.cardNo];
        if (card.known)
            continue;
        insert.add({row.cardNo, row.cardNo});
        // Marked known so a second raw row of the same card adds no second master row.
        card.known = true;
    }
    insert.flush();
    return registered;
}

bool storeLesson(const QSqlDatabase& attendance, const std::vector<RawRow>& rows, const QStringList& registered,
                 const LessonKey& source, const LessonKey& target, AuthenticationProgress& progress,
                 QStringList& notices)
{
    const QVariantList lesson{target.date, target.period, target.subject};

    // The lesson's stored rows, by card; two under one card only the row-by-row way tells apart.
    std::map<QString, AuthRow> stored;
    {
        platform::NativeQuery query(attendance,
                                    QStringLiteral("SELECT Sgno, Stime, Etime FROM 出席認証データ "
                                                   "WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                                    lesson);
        while (query.next()) {
            // A stored row with a Null card is left out; an Sgno = ? lookup never finds it either.
            if (query.isNull(0))
                continue;
            AuthRow row;
            row.stored = true;
            row.entry = query.value(1);
            row.exit = query.value(2);
            // Two stored rows under one card cannot be held in the map, so the lesson goes back
            // before anything is written.
            if (!stored.emplace(query.text(0), row).second)
                return false;
        }
    }

    QStringList judged;
    for (const RawRow& row : rows)
        if (!common::isTeacherCard(row.cardNo))
            judged << row.cardNo;
    common::stats::LessonStatistics statistics(attendance, target.subject, target.date, target.period, judged,
                                               registered);
    // When the statistics need the row-by-row update, the lesson is handed back before any write
    // of this function.
    if (statistics.needsRowByRow())
        return false;

    std::vector<QString> made; // cards of new rows, in the order they were made
    // made keeps raw row order for the insert, because the map is ordered by card.
    const auto addNew = [&stored, &made](const RawRow& row) {
        AuthRow& added = stored[row.cardNo];
        added.isNew = true;
        added.entry = asBound(row.entry);
        added.exit = asBound(row.exit);
        added.judgement = asBound(row.judgement);
        added.judgementText = asBound(row.judgementText);
        made.push_back(row.cardNo);
    };
    // A card met twice finds the row made for its first raw row and takes the update path, as the
    // row-by-row way finds the row it just inserted.
    for (const RawRow& row : rows) {
        auto found = stored.find(row.cardNo);
        const bool exists = found != stored.end();
        if (common::isTeacherCard(row.cardNo)) {
            // A teacher's card takes the raw judgement and the widest span of both rows; no statistics.
            if (!exists) {
                addNew(row);
            } else {
                AuthRow& kept = found->second;
                kept.teacherUpdate = true;
                kept.sgyo = row.cardNo;
                kept.judgement = asBound(row.judgement);
                kept.judgementText = asBound(row.judgementText);
                kept.entry = asBound(pickTime(kept.entry, row.entry, false));
                kept.exit = asBound(pickTime(kept.exit, row.exit, true));
            }
            continue;
        }
        // A false from apply hands the lesson back; the rows merged so far exist only in memory.
        if (!statistics.apply(row.cardNo, row.judgement))
            return false;
        if (!exists) {
            addNew(row);
        } else {
            AuthRow& kept = found->second;
            kept.exitUpdate = true;
            // For a row made by this lesson the merged exit goes into the insert, since isNew rows
            // are skipped by the updates.
            kept.exit = asBound(mergedExit(true, kept.exit, row.exit));
        }
    }

    {
        platform::BulkInsert insert(attendance, QStringLiteral("出席認証データ"),
                                    {QStringLiteral("Sgno"), QStringLiteral("Sdate"), QStringLiteral("Sjigen"),
                                     QStringLiteral("Skamoku"), QStringLiteral("Stime"), QStringLiteral("Etime"),
                                     QStringLiteral("Shantei"), QStringLiteral("ShanteiN"), QStringLiteral("Sgyo")});
        // Inserted in the order the raw rows made them; a row without sgyo binds a Null string.
        for (const QString& card : made) {
            const AuthRow& row = stored[card];
            insert.add({card, target.date, target.period, target.subject, row.entry, row.exit, row.judgement,
                        row.judgementText, row.sgyo.isValid() ? row.sgyo : QVariant(QMetaType::fromType<QString>())});
        }
        insert.finish();
        platform::BulkStatement teacher(
            attendance, QStringLiteral("UPDATE 出席認証データ SET Sgyo = ?, Sdate = ?, Sjigen = ?, Skamoku = ?, "
                                       "Shantei = ?, ShanteiN = ?, Stime = ?, Etime = ? "
                                       "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"));
        platform::BulkStatement student(attendance,
                                        QStringLiteral("UPDATE 出席認証データ SET Etime = ? "
                                                       "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"));
        // Only rows that existed before are updated; a stored row no raw row met is left
        // untouched.
        for (const auto& [card, row] : stored) {
            if (row.isNew)
                continue;
            if (row.teacherUpdate)
                teacher.add({row.sgyo, target.date, target.period, target.subject, row.judgement, row.judgementText,
                             row.entry, row.exit, card, target.date, target.period, target.subject});
            else if (row.exitUpdate)
                student.add({row.exit, card, target.date, target.period, target.subject});
        }
        teacher.flush();
        student.flush();
        platform::BulkStatement remove(attendance,
                                       QStringLiteral("DELETE FROM 出席データ WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"));
        // Deletes by the source lesson's key, after the target's rows are written.
        remove.add({source.date, source.period, source.subject});
        remove.flush();
    }
    // Written before the absentee fill, which then changes the same loaded window rows and writes
    // them itself.
    statistics.write();
    progress.show(10);

    // Step 50 shows, and the windows are written again, only when the subject has a window row.
    if (fillAbsentees(attendance, statistics.studentWindows(), registered, target)) {
        statistics.studentWindows().write(attendance);
        progress.show(50);
    }
    notices << common::UpdateSubjectCounts(attendance, target.subject, target.date, target.period);
    return true;
}

} // namespace rollgate::setwise
