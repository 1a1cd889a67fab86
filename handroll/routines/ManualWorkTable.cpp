/*
 * Reads and writes the manual work table. readWorkRows turns each row into a WorkRow, which the
 * other functions then test. workLesson derives the lesson the rows name, and seedManualLesson
 * fills an empty table from registrations under the table lock. listManualLesson joins the rows
 * with student master names for the grid, and storeManualJudgement writes one click back. The
 * attendance connection holds the work, registration and authenticated tables, while the master
 * connection only supplies names.
 */
#include "ManualWorkTable.h"
#include "common/StudentNames.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "common/schema/Names.h"
#include <QSet>

namespace handroll {

using platform::field;
using platform::fieldText;
using platform::runSql;

namespace {

// A Null period reads as 0, the same value HandrollState uses for a period field that held none.
int periodOf(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }

// Null cells become empty text, e.g. a Null Shantei gives "", which nextManualJudgement and
// manualRowPaint treat as present.
QString cellText(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

bool lessonAuthenticated(const QSqlDatabase& attendance, const LessonKey& lesson)
{
    return platform::scalarSql(attendance,
                               QStringLiteral("SELECT COUNT(*) FROM 出席認証データ "
                                              "WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                               {lesson.date, lesson.period, lesson.subject})
               .toInt() > 0;
}

} // namespace

QString describeLesson(const LessonKey& lesson)
{
    return QStringLiteral("%1 %2時限 %3").arg(lesson.date).arg(lesson.period).arg(lesson.subject);
}

std::vector<WorkRow> readWorkRows(const QSqlDatabase& attendance)
{
    auto query = runSql(attendance, QStringLiteral("SELECT SGno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, "
                                                   "ShanteiN FROM 出席データ手動 ORDER BY SGno"));
    std::vector<WorkRow> rows;
    while (query.next()) {
        WorkRow row;
        row.studentNo = fieldText(query, common::col::SGno);
        row.lesson = {fieldText(query, common::col::Sdate), periodOf(field(query, common::col::Sjigen)),
                      fieldText(query, common::col::Skamoku)};
        row.entry = field(query, common::col::Stime);
        row.exit = field(query, common::col::Etime);
        row.judgement = field(query, common::col::Shantei);
        row.judgementText = field(query, common::col::ShanteiN);
        rows.push_back(row);
    }
    return rows;
}

// The front row's lesson is returned even when the rows are mixed, so callers that care must pass
// mixed and test it.
std::optional<LessonKey> workLesson(const std::vector<WorkRow>& rows, bool* mixed)
{
    if (mixed)
        *mixed = false;
    if (rows.empty())
        return std::nullopt;
    for (const WorkRow& row : rows)
        if (!(row.lesson == rows.front().lesson) && mixed)
            *mixed = true;
    return rows.front().lesson;
}

SeedOutcome seedManualLesson(const QSqlDatabase& attendance, const LessonKey& lesson)
{
    platform::SqlTransaction work(attendance);
    platform::lockTableForWriting(attendance, kWorkTable);
    const std::vector<WorkRow> rows = readWorkRows(attendance);

    // Tested before emptiness, so leftovers of an authenticated lesson are cleared instead of
    // being resumed.
    if (lessonAuthenticated(attendance, lesson)) {
        // Leftover rows of this very lesson can never be authenticated again; another lesson's rows are
        // somebody's unfinished work and stay.
        bool mixed = false;
        const std::optional<LessonKey> held = workLesson(rows, &mixed);
        // Mixed rows count as another lesson's work and are never deleted, even when some of them
        // name this lesson.
        if (held && (mixed || !(*held == lesson))) {
            // Committed before the message box so no other PC waits on the lock while it is open.
            work.commit();
            platform::showMessage(kAlreadyAuthenticatedMessage + QLatin1Char('\n') +
                                  kOtherLessonKeptMessage.arg(describeLesson(*held)));
            return SeedOutcome::AuthenticatedKept;
        }
        runSql(attendance, QStringLiteral("DELETE FROM 出席データ手動"));
        work.commit();
        platform::showMessage(kAlreadyAuthenticatedMessage);
        return SeedOutcome::AuthenticatedCleared;
    }
    // Existing rows are resumed as they are, whatever lesson they name.
    if (!rows.empty())
        return SeedOutcome::KeptExisting;

    QStringList students;
    {
        // Keeps first appearance order: registrations A, B, A give rows for A and B only.
        QSet<QString> seen;
        auto registrations =
            runSql(attendance, QStringLiteral("SELECT Gno FROM 履修データ WHERE Kamoku = ?"), {lesson.subject});
        while (registrations.next()) {
            const QString student = fieldText(registrations, common::col::Gno);
            if (!seen.contains(student)) {
                seen.insert(student);
                students << student;
            }
        }
    }
    if (students.isEmpty()) {
        work.commit();
        platform::showMessage(kNoRegistrationMessage);
        return SeedOutcome::NoRegistrations;
    }
    QSqlQuery insert = platform::prepareSql(
        attendance, QStringLiteral("INSERT INTO 出席データ手動 (SGno, Sdate, Sjigen, Skamoku, Shantei) VALUES (?, ?, ?, ?, ?)"));
    // Every seeded row starts with code 0 (present), with no times and no text.
    for (const QString& student : students)
        platform::execPrepared(insert, {student, lesson.date, lesson.period, lesson.subject,
                                        static_cast<int>(0)});
    work.commit();
    return SeedOutcome::Seeded;
}

std::vector<ManualGridRow> listManualLesson(const QSqlDatabase& master, const QSqlDatabase& attendance)
{
    std::vector<ManualGridRow> list;
    // Prepared once on the master connection and run again for each work row.
    QSqlQuery student = platform::prepareSql(master, QStringLiteral("SELECT Gno, gname, Gkna FROM 学生マスター WHERE Gno = ?"));
    for (const WorkRow& row : readWorkRows(attendance)) {
        ManualGridRow out;
        platform::execPrepared(student, {row.studentNo});
        // A number missing from the master still lists, with placeholder name and kana, so its row
        // stays visible.
        if (student.next()) {
            out.studentNo = fieldText(student, common::col::Gno);
            out.name = fieldText(student, common::col::gname);
            out.kana = fieldText(student, common::col::gkna);
        } else {
            out.studentNo = row.studentNo;
            out.name = common::kMissingStudentName;
            out.kana = kMissingKana;
        }
        // finish() frees the result before the next execPrepared on the same query.
        student.finish();
        out.entry = cellText(row.entry);
        out.exit = cellText(row.exit);
        out.code = cellText(row.judgement);
        out.text = cellText(row.judgementText);
        out.lesson = row.lesson;
        list.push_back(out);
    }
    return list;
}

bool storeManualJudgement(const QSqlDatabase& attendance, const LessonKey& lesson, const QString& studentNo,
                          const QString& code, const QString& text)
{
    // A code that is not a whole number is stored as Null, e.g. "3" stores 3 and "" stores Null.
    bool whole = false;
    const int number = code.toInt(&whole);
    const QVariant codeValue = whole ? QVariant(number) : QVariant(QMetaType::fromType<int>());
    // The WHERE names the full lesson, so a click never changes a row kept under another lesson; a
    // null text is stored as empty text.
    auto update = runSql(attendance,
                         QStringLiteral("UPDATE 出席データ手動 SET Shantei = ?, ShanteiN = ? "
                                        "WHERE SGno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                         {codeValue, text.isNull() ? QStringLiteral("") : text, studentNo, lesson.date,
                          lesson.period, lesson.subject});
    // 0 rows affected when the table holds no row of this student and lesson, e.g. after it was
    // cleared.
    return update.numRowsAffected() > 0;
}

int registrationCount(const QSqlDatabase& attendance, const QString& subject)
{
    return platform::scalarSql(attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Kamoku = ?"), {subject})
        .toInt();
}

void clearManualLesson(const QSqlDatabase& attendance)
{
    runSql(attendance, QStringLiteral("DELETE FROM 出席データ手動"));
}

} // namespace handroll
