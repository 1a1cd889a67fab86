/*
 * Replays one lesson's authentication as single statements run one by one through runSql and
 * scalarSql, with no transaction opened here, so the database sees them in the order written.
 * authenticateLessonOldWay first issues the master lookups and a count, then reads the lesson's
 * raw rows from 出席データ into memory. Each row's card may be registered to the subject and added to
 * 学生マスター. storeRows then writes or completes each stored row and updates its status, the raw rows
 * are deleted, fillAbsentees marks the registered students still without a value for the day, and
 * the subject counts are refreshed.
 */
#include "OldWay.h"

#include "common/Judgement.h"
#include "common/stats/AttendanceStatus.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include "platform/Values.h"

#include <vector>

namespace bench {

namespace {

using platform::field;
using platform::fieldText;
using platform::runSql;
using platform::scalarSql;

// One row of 出席データ for the lesson. The card number is read as text and the other four columns as
// fetched, so a missing value stays an invalid or null QVariant until asBound decides how to bind
// it.
struct RawRow {
    QString cardNo;
    QVariant entry;
    QVariant exit;
    QVariant judgement;
    QVariant judgementText;
};

// Invalid, null and blank text all count as empty; a stored exit time of "  " is therefore
// overwritten like a null one.
bool isEmpty(const QVariant& value)
{
    return !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
}

// An invalid QVariant becomes a typed null string, so the bound parameter still has a type; a
// valid value, null or not, passes unchanged.
QVariant asBound(const QVariant& value) { return value.isValid() ? value : QVariant(QMetaType::fromType<QString>()); }

// Collects every raw row first, so they can be walked more than once and the DELETE at the end
// runs after all reads.
std::vector<RawRow> readRawRows(const QSqlDatabase& attendance, const rollgate::LessonKey& lesson)
{
    auto query = runSql(attendance,
                        QStringLiteral("SELECT Sgno, Stime, Etime, Shantei, ShanteiN FROM 出席データ "
                                       "WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                        {lesson.date, lesson.period, lesson.subject});
    std::vector<RawRow> rows;
    while (query.next())
        rows.push_back({fieldText(query, QStringLiteral("Sgno")), field(query, QStringLiteral("Stime")),
                        field(query, QStringLiteral("Etime")), field(query, QStringLiteral("Shantei")),
                        field(query, QStringLiteral("ShanteiN"))});
    return rows;
}

// For each raw row, looks up its stored authentication row by card and lesson, then applies the
// judgement to the status of non-teacher cards. It inserts the row if none was stored; if one was,
// it fills only the exit time, and only when the stored exit is empty. A stored row that already
// has an exit stays untouched.
void storeRows(const QSqlDatabase& attendance, const std::vector<RawRow>& rows, const rollgate::LessonKey& lesson)
{
    for (const RawRow& row : rows) {
        const QVariantList key{row.cardNo, lesson.date, lesson.period, lesson.subject};
        auto stored = runSql(attendance,
                             QStringLiteral("SELECT Stime, Etime FROM 出席認証データ "
                                            "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                             key);
        // Both values are taken and the cursor is finished before any write to the same table.
        const bool exists = stored.next();
        const QVariant storedExit = exists ? field(stored, QStringLiteral("Etime")) : QVariant();
        stored.finish();
        // Teacher cards skip the status update but still get their authentication row stored.
        if (!common::isTeacherCard(row.cardNo)) {
            // A local copy is passed, so the insert below binds the judgement as read from 出席データ.
            QVariant judgement = row.judgement;
            // Its messages do not occur on the benchmark's school: the returned list is empty.
            static_cast<void>(common::UpdateAttendanceStatus(attendance, common::StatusUpdateMode::ApplyJudgement,
                                                             row.cardNo, lesson.subject, lesson.date, lesson.period,
                                                             judgement));
        }
        // An absent judgement binds as a null integer; the other absent columns bind as null
        // strings.
        if (!exists) {
            runSql(attendance,
                   QStringLiteral("INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, "
                                  "ShanteiN) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {row.cardNo, lesson.date, lesson.period, lesson.subject, asBound(row.entry), asBound(row.exit),
                    row.judgement.isValid() ? row.judgement : QVariant(QMetaType::fromType<int>()),
                    asBound(row.judgementText)});
        } else if (isEmpty(storedExit)) {
            // Only the exit time changes; the entry time and judgements of the existing row are
            // kept.
            runSql(attendance,
                   QStringLiteral("UPDATE 出席認証データ SET Etime = ? "
                                  "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                   QVariantList{asBound(row.exit)} + key);
        }
    }
}

// Reads the subject's window start from any one of its 出欠状況データ rows and turns the lesson date into
// a day index and its column. It returns without writing if there is no such row, either date
// fails to parse, or the day lies outside the window. For each registered student whose subject
// cell for that day is empty, it writes 0 there, puts 1 into the 99990 row if that cell is empty,
// and updates the 99995 row's cell and renzoku.
void fillAbsentees(const QSqlDatabase& attendance, const rollgate::LessonKey& lesson)
{
    auto first = runSql(attendance, QStringLiteral("SELECT Symd FROM 出欠状況データ WHERE kamoku = ? LIMIT 1"),
                        {lesson.subject});
    if (!first.next())
        return;
    const QVariant windowStart = field(first, QStringLiteral("Symd"));
    first.finish();
    const auto start = common::stats::windowStartDate(windowStart);
    const auto lessonDate = platform::values::parseDate(lesson.date);
    if (!start || !lessonDate)
        return;
    const int day = common::stats::dayIndex(*start, *lessonDate);
    if (!common::stats::isDayInWindow(day))
        return;
    const QString cell = common::stats::dayColumn(day);

    // Students are gathered and their query closed before the per-student writes start.
    QStringList students;
    {
        auto registrations =
            runSql(attendance, QStringLiteral("SELECT gno FROM 履修データ WHERE kamoku = ?"), {lesson.subject});
        while (registrations.next())
            students << fieldText(registrations, QStringLiteral("gno"));
    }
    for (const QString& student : students) {
        // Defaults to the subject's window start and is replaced by the student's own Symd when
        // the student has a row; rows created below take this value as Symd.
        QVariant rowStart = windowStart;
        QVariant subjectCell;
        {
            auto subjectRow = runSql(
                attendance, QStringLiteral("SELECT Symd, %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(cell),
                {student, lesson.subject});
            if (subjectRow.next()) {
                rowStart = field(subjectRow, QStringLiteral("Symd"));
                subjectCell = field(subjectRow, cell);
            } else {
                runSql(attendance, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd) VALUES (?, ?, ?)"),
                       {student, lesson.subject, windowStart});
            }
        }
        // A cell already holding a value means the day is settled for this student, so nothing
        // else is written.
        if (!isEmpty(subjectCell))
            continue;
        runSql(attendance, QStringLiteral("UPDATE 出欠状況データ SET %1 = ? WHERE gno = ? AND kamoku = ?").arg(cell),
               {0, student, lesson.subject});
        {
            // The 99990 row is created with 1 if it is missing, set to 1 if its cell is empty, and
            // left alone if the cell holds any value.
            auto absences = runSql(attendance,
                                   QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(cell),
                                   {student, QStringLiteral("99990")});
            const bool found = absences.next();
            const bool empty = !found || isEmpty(field(absences, cell));
            absences.finish();
            if (!found)
                runSql(attendance,
                       QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, %1) VALUES (?, ?, ?, ?)").arg(cell),
                       {student, QStringLiteral("99990"), rowStart, 1});
            else if (empty)
                runSql(attendance, QStringLiteral("UPDATE 出欠状況データ SET %1 = ? WHERE gno = ? AND kamoku = ?").arg(cell),
                       {1, student, QStringLiteral("99990")});
        }
        // Starts with every day empty; the cells are read from the 99995 row only when that row
        // exists.
        common::stats::DayCells cells{};
        bool summaryExists = false;
        {
            auto summary = runSql(attendance,
                                  QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?")
                                      .arg(common::stats::dayColumnList()),
                                  {student, QStringLiteral("99995")});
            summaryExists = summary.next();
            if (summaryExists)
                cells = common::stats::readDayCells(summary);
        }
        // day - 1 indexes the cells, e.g. day 5 is cells[4]. An empty cell becomes 0, 2 becomes 1,
        // and any other value stays.
        std::optional<int>& today = cells[day - 1];
        if (!today)
            today = 0;
        else if (*today == 2)
            today = 1;
        // Counted after today's cell has changed, so the run includes today; the cell and renzoku
        // are written in one statement.
        const int run = common::stats::trailingDaysWithoutAttendance(cells);
        if (!summaryExists)
            runSql(attendance,
                   QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, %1, renzoku) VALUES (?, ?, ?, ?, ?)").arg(cell),
                   {student, QStringLiteral("99995"), rowStart, *today, run});
        else
            runSql(attendance,
                   QStringLiteral("UPDATE 出欠状況データ SET %1 = ?, renzoku = ? WHERE gno = ? AND kamoku = ?").arg(cell),
                   {*today, run, student, QStringLiteral("99995")});
    }
}

} // namespace

void authenticateLessonOldWay(common::AppContext& context, const rollgate::LessonKey& lesson)
{
    // The result of this count, like that of the 出席認証データ count below, is discarded; only the
    // statement itself runs.
    scalarSql(context.master, QStringLiteral("SELECT COUNT(*) FROM Subjlist WHERE KMNO = ?"), {lesson.subject});
    bool registerAll = false;
    {
        // Only the first row of 期 is read. registerAll is true only when risyu reads as the number
        // 1, and false if 期 has no rows.
        auto settings = runSql(context.master, QStringLiteral("SELECT * FROM 期"));
        if (settings.next())
            registerAll = platform::values::toNumber(fieldText(settings, QStringLiteral("risyu"))) == 1.0;
    }
    scalarSql(context.attendance,
              QStringLiteral("SELECT COUNT(*) FROM 出席認証データ WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
              {lesson.date, lesson.period, lesson.subject});

    const std::vector<RawRow> rows = readRawRows(context.attendance, lesson);
    for (const RawRow& row : rows) {
        if (registerAll) {
            const QVariant grade = scalarSql(context.master, QStringLiteral("SELECT gakunen FROM 学生マスター WHERE Gno = ?"),
                                             {row.cardNo});
            // A card with the teacher grade is never registered. An unknown card (invalid grade)
            // is registered when it has no 履修データ row for the subject.
            if (!(grade.isValid() && grade.toString().trimmed() == common::kTeacherGrade)
                && scalarSql(context.attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE gno = ? AND kamoku = ?"),
                             {row.cardNo, lesson.subject})
                           .toInt()
                       == 0)
                runSql(context.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"),
                       {row.cardNo, lesson.subject});
        }
    }
    // Unknown cards are added with their card number as the name in a separate pass, so every
    // grade lookup above saw the master as it stood before any additions.
    for (const RawRow& row : rows)
        if (scalarSql(context.master, QStringLiteral("SELECT COUNT(*) FROM 学生マスター WHERE Gno = ?"), {row.cardNo}).toInt() == 0)
            runSql(context.master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname) VALUES (?, ?)"),
                   {row.cardNo, row.cardNo});
    // Rows are stored before the raw rows are deleted, and absentees are filled only after both
    // steps.
    storeRows(context.attendance, rows, lesson);
    runSql(context.attendance, QStringLiteral("DELETE FROM 出席データ WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
           {lesson.date, lesson.period, lesson.subject});
    fillAbsentees(context.attendance, lesson);
    static_cast<void>(common::UpdateSubjectCounts(context.attendance, lesson.subject, lesson.date, lesson.period));
}

} // namespace bench
