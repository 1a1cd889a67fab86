/*
 * Does the authentication's writes one raw row at a time, inside the caller's open transactions.
 * addCards adds registrations (when registerAll) and student master rows for unknown cards;
 * storeLesson stores the authenticated rows, deletes the source lesson's raw rows, fills absentees
 * and recounts the subject. Every repeated statement goes through runCached, so each SQL text is
 * prepared once per connection and the same QSqlQuery is reused by every later call with that
 * text. Because each raw row is looked up after the earlier ones were written, a card that appears
 * twice takes the insert path first and the update path after.
 */
#include "LessonAuthenticationByRow.h"
#include "common/Judgement.h"
#include "common/StudentLookup.h"
#include "common/stats/AttendanceStatus.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "common/schema/Names.h"
#include <QDate>
#include <optional>

namespace rollgate::byrow {

using namespace authrows;
using platform::field;
using platform::fieldText;
using platform::runSql;

namespace {

// The statements run for every raw row and every registered student are prepared once per connection:
// preparing them anew for each row cost more than running them, on a server a round trip each way.
QSqlQuery& runCached(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    // The returned reference is the cached statement itself, so a result read from it must be
    // consumed and finished before the same SQL text runs again.
    QSqlQuery& query = platform::cachedStatement(db, sql);
    platform::execPrepared(query, values);
    return query;
}

QVariant cachedScalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery& query = runCached(db, sql, values);
    // No row gives an invalid QVariant, which toInt() turns into 0; finish() frees the cached
    // statement for the next row.
    const QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value;
}

bool isTeacherGrade(const QSqlDatabase& master, const QString& cardNo)
{
    // A card the student master lacks is not a teacher, so addRegistrations registers it.
    const std::optional<common::StudentRecord> student = common::lookupStudent(master, cardNo);
    return student && student->isTeacher();
}

// Every card holder of the lesson counts as registered for the subject, teachers by grade excepted.
void addRegistrations(const QSqlDatabase& master, const QSqlDatabase& attendance, const std::vector<RawRow>& rows,
                      const QString& subject)
{
    for (const RawRow& row : rows) {
        if (isTeacherGrade(master, row.cardNo))
            continue;
        // Counted inside the same transaction, so a card on two raw rows sees the registration its
        // first row inserted and is not registered twice.
        const int registered =
            cachedScalar(attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE gno = ? AND kamoku = ?"),
                         {row.cardNo, subject})
                .toInt();
        if (registered == 0)
            runCached(attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"),
                      {row.cardNo, subject});
    }
}

// A card that the student master lacks gets a row with its number in place of a name.
void addUnknownCards(const QSqlDatabase& master, const std::vector<RawRow>& rows)
{
    for (const RawRow& row : rows) {
        if (!common::lookupStudent(master, row.cardNo))
            runCached(master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname) VALUES (?, ?)"),
                      {row.cardNo, row.cardNo});
    }
}

void storeRows(const QSqlDatabase& attendance, const std::vector<RawRow>& rows, const LessonKey& target,
               QStringList& notices)
{
    const QString insertSql = QStringLiteral(
        "INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const RawRow& row : rows) {
        // The key is the target lesson, which may differ from the source lesson the raw rows were
        // read from.
        const QVariantList key{row.cardNo, target.date, target.period, target.subject};
        QSqlQuery& stored = runCached(attendance,
                             QStringLiteral("SELECT Stime, Etime FROM 出席認証データ "
                                            "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                             key);
        // Only the first matching stored row is read; its times feed both the teacher span and the
        // student exit merge.
        const bool exists = stored.next();
        const QVariant storedEntry = exists ? field(stored, common::col::Stime) : QVariant();
        const QVariant storedExit = exists ? field(stored, common::col::Etime) : QVariant();
        // Finished before any other statement runs, so this cached SELECT can be executed again
        // for the next raw row.
        stored.finish();

        // Bound in the column order of insertSql; indexes 6 and 7 are the judgement and its text,
        // reused by the teacher update.
        const QVariantList newRow{row.cardNo,        target.date,        target.period,
                                  target.subject,    asBound(row.entry), asBound(row.exit),
                                  asBound(row.judgement), asBound(row.judgementText)};

        if (common::isTeacherCard(row.cardNo)) {
            // A teacher's card takes the raw judgement and the widest span of both rows; no statistics.
            if (!exists) {
                runCached(attendance, insertSql, newRow);
            } else {
                // Sgyo takes the card number, and date, period and subject are rewritten with the
                // values the WHERE matches; a stored 9:00–10:30 and a raw 9:10–10:40 end as
                // 9:00–10:40.
                runCached(attendance,
                       QStringLiteral("UPDATE 出席認証データ SET Sgyo = ?, Sdate = ?, Sjigen = ?, Skamoku = ?, "
                                      "Shantei = ?, ShanteiN = ?, Stime = ?, Etime = ? "
                                      "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                       {row.cardNo, target.date, target.period, target.subject, newRow[6], newRow[7],
                        asBound(pickTime(storedEntry, row.entry, false)),
                        asBound(pickTime(storedExit, row.exit, true)), row.cardNo, target.date, target.period,
                        target.subject});
            }
            continue;
        }

        // A student's stored row keeps its entry and judgement; only a later exit time is taken over.
        const QVariant merged = mergedExit(exists, storedExit, row.exit);
        QVariant judgement = row.judgement;
        // Applied for every student raw row, a repeated card included, before its authenticated
        // row is written; whatever the update returns is collected for the caller to show once the
        // work has ended.
        notices << common::UpdateAttendanceStatus(attendance, common::StatusUpdateMode::ApplyJudgement, row.cardNo,
                                                  target.subject, target.date, target.period, judgement);
        if (!exists) {
            runCached(attendance, insertSql, newRow);
        } else {
            // Only the exit is written, so the stored entry and judgement stay as they were.
            runCached(attendance,
                   QStringLiteral("UPDATE 出席認証データ SET Etime = ? "
                                  "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                   {asBound(merged), row.cardNo, target.date, target.period, target.subject});
        }
    }
}

// A registered student with nothing on the lesson's day is counted absent in his day windows.
// Returns false when the subject has no window row, so there is nothing to fill.
bool fillAbsentees(const QSqlDatabase& attendance, const LessonKey& target)
{
    // The window start comes from any one row of the subject; each student without a row of his
    // own gets this start.
    auto first = runSql(attendance, QStringLiteral("SELECT Symd FROM 出欠状況データ WHERE kamoku = ? LIMIT 1"),
                        {target.subject});
    if (!first.next())
        return false;
    const QVariant windowStart = field(first, common::col::Symd);
    first.finish();

    const std::optional<int> dayInWindow = lessonDayInWindow(windowStart, target.date);
    // A lesson date outside the window fills nothing but still counts as a window found, so
    // storeLesson shows step 50.
    if (!dayInWindow)
        return true;
    const int day = *dayInWindow;
    // The day column name goes into the SQL text, so each day of the window has its own cached
    // statements.
    const QString cell = common::stats::dayColumn(day);

    QStringList students;
    {
        // Includes registrations addCards inserted earlier in this run, since the same transaction
        // sees them.
        auto registrations =
            runSql(attendance, QStringLiteral("SELECT gno FROM 履修データ WHERE kamoku = ?"), {target.subject});
        while (registrations.next())
            students << fieldText(registrations, common::col::gno);
    }

    const QString allDaysList = common::stats::dayColumnList();

    for (const QString& student : students) {
        QVariant rowStart = windowStart;
        QVariant subjectCell;
        {
            QSqlQuery& subjectRow = runCached(attendance,
                                     QStringLiteral("SELECT Symd, %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?")
                                         .arg(cell),
                                     {student, target.subject});
            if (subjectRow.next()) {
                rowStart = field(subjectRow, common::col::Symd);
                subjectCell = field(subjectRow, cell);
                subjectRow.finish();
            } else {
                // The new row has the window start and no day value, so subjectCell stays unset
                // and the student goes on to be counted absent.
                runCached(attendance, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd) VALUES (?, ?, ?)"),
                       {student, target.subject, windowStart});
            }
        }
        // A day cell that already holds anything, from an earlier run or this lesson's status
        // updates, leaves the student alone.
        if (!isEmpty(subjectCell))
            continue;

        // The subject row's day cell gets 0; the absence is counted on the rows under 99990 and
        // 99995.
        runCached(attendance, QStringLiteral("UPDATE 出欠状況データ SET %1 = ? WHERE gno = ? AND kamoku = ?").arg(cell),
               {0, student, target.subject});

        const QString absences = QStringLiteral("99990");
        {
            QSqlQuery& absenceRow = runCached(
                attendance, QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(cell),
                {student, absences});
            // The 99990 row is only created or filled when its day cell is empty, so filling the
            // same day twice does not count it twice.
            if (!absenceRow.next()) {
                absenceRow.finish();
                runCached(attendance,
                       QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, %1) VALUES (?, ?, ?, ?)").arg(cell),
                       {student, absences, rowStart, 1});
            } else if (isEmpty(field(absenceRow, cell))) {
                absenceRow.finish();
                runCached(attendance,
                       QStringLiteral("UPDATE 出欠状況データ SET %1 = ? WHERE gno = ? AND kamoku = ?").arg(cell),
                       {1, student, absences});
            }
            absenceRow.finish();
        }

        // absentDaySummary derives the day value and the value for renzoku from all window days of
        // the 99995 row; a missing row reads as all empty.
        const QString daySummary = QStringLiteral("99995");
        QVariantList cells;
        bool summaryExists = false;
        {
            QSqlQuery& summaryRow = runCached(
                attendance,
                QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(allDaysList),
                {student, daySummary});
            summaryExists = summaryRow.next();
            // Collected in day order 1 to kStatusWindowDays by column name, so absentDaySummary
            // gets a full list whether or not the row exists.
            for (int i = 1; i <= common::stats::kStatusWindowDays; ++i)
                cells << (summaryExists ? field(summaryRow, common::stats::dayColumn(i)) : QVariant());
            summaryRow.finish();
        }
        const auto [today, run] = absentDaySummary(cells, day);
        if (!summaryExists)
            runCached(attendance,
                   QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, %1, renzoku) VALUES (?, ?, ?, ?, ?)")
                       .arg(cell),
                   {student, daySummary, rowStart, today, run});
        else
            runCached(attendance,
                   QStringLiteral("UPDATE 出欠状況データ SET %1 = ?, renzoku = ? WHERE gno = ? AND kamoku = ?")
                       .arg(cell),
                   {today, run, student, daySummary});
    }
    return true;
}

} // namespace

void addCards(const QSqlDatabase& master, const QSqlDatabase& attendance, const std::vector<RawRow>& rows,
              const QString& subject, bool registerAll)
{
    // Registrations come before the master rows, so isTeacherGrade still sees only cards the
    // master had before this run.
    if (registerAll)
        addRegistrations(master, attendance, rows, subject);
    addUnknownCards(master, rows);
}

void storeLesson(const QSqlDatabase& attendance, const std::vector<RawRow>& rows, const LessonKey& source,
                 const LessonKey& target, AuthenticationProgress& progress, QStringList& notices)
{
    storeRows(attendance, rows, target, notices);
    // Deleted by the source lesson's key after the rows were stored under the target; rows was
    // read before, so this does not change what was stored.
    runSql(attendance, QStringLiteral("DELETE FROM 出席データ WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
           {source.date, source.period, source.subject});
    progress.show(10);
    // Runs after the rows are stored, so a day cell the status updates wrote counts as taken; step
    // 50 shows only when the subject has a window row.
    if (fillAbsentees(attendance, target))
        progress.show(50);
    // The subject recount runs last, after the absentees are filled; its messages join the status
    // updates' in notices.
    notices << common::UpdateSubjectCounts(attendance, target.subject, target.date, target.period);
}

} // namespace rollgate::byrow
