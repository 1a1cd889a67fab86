#include "CardTraces.h"
#include "common/Judgement.h"
#include "common/stats/DayRecount.h"
#include "common/stats/StatisticsRows.h"
#include "common/stats/StatisticsRules.h"
#include "platform/Database.h"
#include "platform/NativeStatements.h"
#include "platform/Values.h"

#include <QHash>
#include <QSet>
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

bool isRegistered(const QSqlDatabase& attendance, const QString& student, const QString& subject)
{
    return platform::scalarSql(attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Gno = ? AND Kamoku = ?"),
                               {student, subject})
               .toInt()
           > 0;
}

// ---- What else brought a row -------------------------------------------------------------------------
// Rows are never stored with where they came from; what else would have brought a row is read off the
// authenticated lessons that remain. Each lesson was judged while it lay in the day window (on its own day or
// soon after), so a lesson now outside the window brought its rows as one inside it does: its judgements all
// six summary rows and the student's subject row, its absences filled in for registered students the
// subject row with "99990" and "99995".

// Whether the student has an authenticated row in any lesson (of the subject, when one is given).
bool hasAuthenticatedRow(const QSqlDatabase& attendance, const QString& student, const QString& subject = {})
{
    const QVariant found =
        subject.isNull()
            ? platform::scalarSql(attendance, QStringLiteral("SELECT 1 FROM 出席認証データ WHERE Sgno = ? LIMIT 1"), {student})
            : platform::scalarSql(attendance,
                                  QStringLiteral("SELECT 1 FROM 出席認証データ WHERE Skamoku = ? AND Sgno = ? LIMIT 1"),
                                  {subject, student});
    return found.isValid();
}

// Whether a lesson of a subject the student is registered for (of this subject, when one is given) was held
// on a day he has no row of the subject: its authentication counted him absent.
bool wasFilledInAbsent(const QSqlDatabase& attendance, const QString& student, const QString& subject = {})
{
    QString sql = QStringLiteral(
        "SELECT 1 FROM 履修データ r WHERE r.Gno = ? AND EXISTS (SELECT 1 FROM 出席認証データ a WHERE a.Skamoku = r.Kamoku "
        "AND NOT EXISTS (SELECT 1 FROM 出席認証データ b WHERE b.Skamoku = a.Skamoku AND b.Sdate = a.Sdate AND b.Sgno = r.Gno))");
    QVariantList values{student};
    if (!subject.isNull()) {
        sql += QStringLiteral(" AND r.Kamoku = ?");
        values << subject;
    }
    return platform::scalarSql(attendance, sql + QStringLiteral(" LIMIT 1"), values).isValid();
}

// Whether a student's subject row would be there without the judgements taken back.
bool subjectRowBroughtElsewhere(const QSqlDatabase& attendance, const QString& student, const QString& subject)
{
    return hasAuthenticatedRow(attendance, student, subject) || wasFilledInAbsent(attendance, student, subject);
}

// Whether a student's judgement was given in a lesson of the subject: its window row came with it.
bool subjectHasJudgedLesson(const QSqlDatabase& attendance, const QString& subject)
{
    QSqlQuery rows = platform::runSql(attendance, QStringLiteral("SELECT Sgno FROM 出席認証データ WHERE Skamoku = ?"), {subject});
    while (rows.next())
        if (!common::isTeacherCard(rows.value(0).toString()))
            return true;
    return false;
}

// ---- Rows and cells -------------------------------------------------------------------------------

void forgetSubjectRows(const QSqlDatabase& attendance, const QString& subject, const QString& cardNo)
{
    bool windowEmpty = false;
    {
        QSqlQuery row = platform::runSql(
            attendance, QStringLiteral("SELECT %1 FROM %2 WHERE gno = ? AND kamoku = ?").arg(dayColumnList(), kStudentWindowTable),
            {cardNo, subject});
        if (row.next())
            windowEmpty = holdsNoDay(readDayCells(row, 0));
    }
    if (windowEmpty && !subjectRowBroughtElsewhere(attendance, cardNo, subject))
        platform::runSql(attendance, QStringLiteral("DELETE FROM %1 WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable),
                         {cardNo, subject});

    // A registered student's tally comes with every lesson of the subject.
    if (isRegistered(attendance, cardNo, subject))
        return;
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

// A judgement of the window's last day but one, given to a student new to the summary rows, filled in his
// absence on the last day where his subject had a lesson already (StatisticsRules' absenceFillDays). Taken
// back, the absence goes with it, unless a registration or another lesson of that day would have brought it.
void forgetAbsenceFilledInNextDay(const QSqlDatabase& attendance, const common::LessonKey& lesson,
                                  const QStringList& students)
{
    const std::optional<QDate> date = platform::values::parseDate(lesson.date);
    if (!date)
        return;
    const QDate nextDay = date->addDays(1);
    const std::optional<int> day = common::storedDayIndex(attendance, lesson.subject, nextDay);
    if (!day)
        return;
    const int n = *day;
    const QString nextDate = platform::values::toShortDate(nextDay);
    for (const QString& student : students) {
        const QVariant cell = platform::scalarSql(
            attendance, QStringLiteral("SELECT %1 FROM %2 WHERE gno = ? AND kamoku = ?").arg(dayColumn(n), kStudentWindowTable),
            {student, lesson.subject});
        if (cellValue(cell) != 0 || isRegistered(attendance, student, lesson.subject))
            continue;
        const QVariant judgedThatDayOrNext = platform::scalarSql(
            attendance,
            QStringLiteral("SELECT 1 FROM 出席認証データ WHERE Sdate IN (?, ?) AND Skamoku = ? AND Sgno = ? LIMIT 1"),
            {lesson.date, nextDate, lesson.subject, student});
        if (judgedThatDayOrNext.isValid())
            continue;
        platform::runSql(attendance,
                         QStringLiteral("UPDATE %1 SET %2 = NULL WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable, dayColumn(n)),
                         {student, lesson.subject});
        common::RecountStudentDay(attendance, student, n);
    }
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

// A subject with no lesson left in the window: its window rows that hold no day and that no lesson from
// before the window brought.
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
    students.removeIf([&](const QString& student) { return subjectRowBroughtElsewhere(attendance, student, subject); });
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
    if (subjectRowEmpty && !subjectHasJudgedLesson(attendance, subject))
        platform::runSql(attendance, QStringLiteral("DELETE FROM %1 WHERE Jkamoku = ?").arg(kSubjectWindowTable), {subject});
}

// A lesson list that lists no lesson any more goes with its tallies, when none of them holds a judgement:
// only a judgement brings a list, and the tallies of registered students come with it.
void forgetEmptyLessonList(const QSqlDatabase& attendance, const QString& subject)
{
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

// The summary rows of the students that hold no day and that nothing left would have brought.
void forgetSummaryRows(const QSqlDatabase& attendance, const QStringList& students)
{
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
    const QSet<QString> keptByAFill{summarySubject(SummaryRow::AbsenceCount), summarySubject(SummaryRow::DaySummary)};
    for (auto student = emptyRows.cbegin(); student != emptyRows.cend(); ++student) {
        // A judgement brought all six rows, an absence filled in two of them.
        if (hasAuthenticatedRow(attendance, student.key()))
            continue;
        const bool filledIn = wasFilledInAbsent(attendance, student.key());
        for (const QString& kamoku : student.value())
            if (!filledIn || !keptByAFill.contains(kamoku))
                platform::runSql(attendance,
                                 QStringLiteral("DELETE FROM %1 WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable),
                                 {student.key(), kamoku});
    }
}

} // namespace

void ForgetRowsLeftEmpty(const QSqlDatabase& attendance, const common::LessonKey& lesson, const QStringList& cards)
{
    // A teacher's card has no statistics of its own.
    QStringList students;
    for (const QString& card : cards)
        if (!common::isTeacherCard(card))
            students << card;
    students.removeDuplicates();

    forgetAbsenceFilledInNextDay(attendance, lesson, students);
    for (const QString& student : students)
        forgetSubjectRows(attendance, lesson.subject, student);
    if (subjectLeftWithoutLessonInWindow(attendance, lesson))
        forgetSubjectWithoutLessons(attendance, lesson.subject);
    forgetEmptyLessonList(attendance, lesson.subject);

    if (subjectDayEmptied(attendance, lesson)) {
        QSqlQuery registered = platform::runSql(attendance, QStringLiteral("SELECT Gno FROM 履修データ WHERE Kamoku = ?"),
                                                {lesson.subject});
        while (registered.next())
            students << registered.value(0).toString();
        students.removeDuplicates();
    }
    if (!students.isEmpty())
        forgetSummaryRows(attendance, students);
}

} // namespace dayroll
