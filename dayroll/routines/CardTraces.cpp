#include "CardTraces.h"
#include "common/Judgement.h"
#include "common/stats/StatisticsRows.h"
#include "common/stats/StatisticsRules.h"
#include "platform/Database.h"
#include "platform/NativeStatements.h"
#include "platform/Values.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace dayroll {

using namespace common::stats;

namespace {

bool holdsNoDay(const DayCells& cells)
{
    return std::none_of(cells.begin(), cells.end(), [](const auto& cell) { return cell.has_value(); });
}

// Whether shuseki1..50, selected in order from column firstColumn (0-based) on, are all empty.
bool holdsNoSlot(const QSqlQuery& row, int firstColumn)
{
    for (int slot = 0; slot < kMaxLessonsPerSubject; ++slot)
        if (isFilledSlot(row.value(firstColumn + slot)))
            return false;
    return true;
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
        if (row.next())
            tallyEmpty = holdsNoSlot(row, 0);
    }
    if (tallyEmpty)
        platform::runSql(attendance,
                         QStringLiteral("DELETE FROM %1 WHERE kamoku = ? AND kbn = ? AND Gno = ?").arg(kLessonTallyTable),
                         {subject, static_cast<int>(TallyKind::StudentTally), cardNo});
}

// The first and last date of the window ending today, as the dates of 出席認証データ are written.
QVariantList todaysWindowDates()
{
    const QDate today = platform::Clock::today();
    return {windowStartText(windowStartEndingOn(today)), platform::values::toShortDate(today)};
}

bool isInWindowEndingToday(const common::LessonKey& lesson)
{
    const std::optional<QDate> date = platform::values::parseDate(lesson.date);
    return date && isInTodaysWindow(*date, platform::Clock::today());
}

// Whether the subject's day of the lesson lies in the window and has no lesson left (no student's
// authenticated row): the absences filled in for its registered students have then been taken back too.
bool subjectDayEmptied(const QSqlDatabase& attendance, const common::LessonKey& lesson)
{
    if (!isInWindowEndingToday(lesson))
        return false;
    QSqlQuery rows = platform::runSql(attendance,
                                      QStringLiteral("SELECT Sgno FROM 出席認証データ WHERE Sdate = ? AND Skamoku = ?"),
                                      {lesson.date, lesson.subject});
    while (rows.next())
        if (!common::isTeacherCard(rows.value(0).toString()))
            return false;
    return true;
}

// Whether the lesson lay in the window ending today and its subject has no authenticated row left there.
bool subjectLeftWithoutLessonInWindow(const QSqlDatabase& attendance, const common::LessonKey& lesson)
{
    if (!isInWindowEndingToday(lesson))
        return false;
    QSqlQuery kept = platform::runSql(
        attendance,
        QStringLiteral("SELECT 1 FROM 出席認証データ WHERE Skamoku = ? AND Sdate >= ? AND Sdate <= ? LIMIT 1"),
        QVariantList{lesson.subject} + todaysWindowDates());
    return !kept.next();
}

// A subject with no lesson left in the window: its window rows that hold no day, and its lesson list when it
// lists no lesson, with the tally rows that hold no judgement. Only its lessons in the window brought them.
void forgetSubjectWithoutLessons(const QSqlDatabase& attendance, const QString& subject)
{
    QStringList students;
    {
        QSqlQuery rows = platform::runSql(
            attendance, QStringLiteral("SELECT gno, %1 FROM %2 WHERE kamoku = ?").arg(dayColumnList(), kStudentWindowTable),
            {subject});
        while (rows.next())
            if (holdsNoDay(readDayCells(rows, 1)))
                students << rows.value(0).toString();
    }
    if (!students.isEmpty()) {
        QVariantList values{subject};
        const QString ofStudents = platform::textInList(attendance, QStringLiteral("gno"), students, values);
        platform::runSql(attendance, QStringLiteral("DELETE FROM %1 WHERE kamoku = ? AND %2").arg(kStudentWindowTable, ofStudents),
                         values);
    }

    bool subjectRowEmpty = false;
    {
        QSqlQuery row = platform::runSql(
            attendance, QStringLiteral("SELECT %1 FROM %2 WHERE Jkamoku = ?").arg(dayColumnList(), kSubjectWindowTable),
            {subject});
        if (row.next())
            subjectRowEmpty = holdsNoDay(readDayCells(row, 0));
    }
    if (subjectRowEmpty)
        platform::runSql(attendance, QStringLiteral("DELETE FROM %1 WHERE Jkamoku = ?").arg(kSubjectWindowTable), {subject});

    // The list goes with its tallies, and only when none of them holds a judgement.
    const QVariantList kinds{subject, static_cast<int>(TallyKind::LessonList), static_cast<int>(TallyKind::StudentTally)};
    bool listEmpty = false;
    bool tallyHeld = false;
    {
        QSqlQuery rows = platform::runSql(
            attendance,
            QStringLiteral("SELECT kbn, %1 FROM %2 WHERE kamoku = ? AND kbn IN (?, ?)").arg(slotColumnList(), kLessonTallyTable),
            kinds);
        while (rows.next()) {
            if (rows.value(0).toInt() == static_cast<int>(TallyKind::LessonList))
                listEmpty = holdsNoSlot(rows, 1);
            else
                tallyHeld = tallyHeld || !holdsNoSlot(rows, 1);
        }
    }
    if (listEmpty && !tallyHeld)
        platform::runSql(attendance, QStringLiteral("DELETE FROM %1 WHERE kamoku = ? AND kbn IN (?, ?)").arg(kLessonTallyTable),
                         kinds);
}

} // namespace

void ForgetRowsLeftEmpty(const QSqlDatabase& attendance, const common::LessonKey& lesson, const QStringList& cards)
{
    for (const QString& card : cards)
        forgetSubjectRows(attendance, lesson.subject, card);
    if (subjectLeftWithoutLessonInWindow(attendance, lesson))
        forgetSubjectWithoutLessons(attendance, lesson.subject);

    // A teacher's card has no statistics of its own.
    QStringList students;
    for (const QString& card : cards)
        if (!common::isTeacherCard(card))
            students << card;
    if (subjectDayEmptied(attendance, lesson)) {
        QSqlQuery registered = platform::runSql(attendance, QStringLiteral("SELECT Gno FROM 履修データ WHERE Kamoku = ?"),
                                                {lesson.subject});
        while (registered.next())
            students << registered.value(0).toString();
    }
    students.removeDuplicates();
    if (students.isEmpty())
        return;

    // Their summary rows that hold no day.
    QHash<QString, QStringList> emptyRows;
    {
        QVariantList values(kSummarySubjects.begin(), kSummarySubjects.end());
        const QString ofStudents = platform::textInList(attendance, QStringLiteral("gno"), students, values);
        QSqlQuery rows = platform::runSql(
            attendance,
            QStringLiteral("SELECT gno, kamoku, %1 FROM %2 WHERE kamoku IN (?, ?, ?, ?, ?, ?) AND %3")
                .arg(dayColumnList(), kStudentWindowTable, ofStudents),
            values);
        while (rows.next())
            if (holdsNoDay(readDayCells(rows, 2)))
                emptyRows[rows.value(0).toString()] << rows.value(1).toString();
    }
    if (emptyRows.isEmpty())
        return;

    // A lesson of the window that a student still has keeps all six rows, as its judgement once added them.
    {
        QVariantList values = todaysWindowDates();
        const QString ofStudents = platform::textInList(attendance, QStringLiteral("Sgno"), emptyRows.keys(), values);
        QSqlQuery kept = platform::runSql(
            attendance,
            QStringLiteral("SELECT DISTINCT Sgno FROM 出席認証データ WHERE Sdate >= ? AND Sdate <= ? AND %1").arg(ofStudents),
            values);
        while (kept.next())
            emptyRows.remove(kept.value(0).toString());
    }
    for (auto student = emptyRows.cbegin(); student != emptyRows.cend(); ++student)
        for (const QString& kamoku : student.value())
            platform::runSql(attendance,
                             QStringLiteral("DELETE FROM %1 WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable),
                             {student.key(), kamoku});
}

} // namespace dayroll
