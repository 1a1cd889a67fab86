/*
 * Loads one student's per-subject judgement rows for the window and gives each row an attendance
 * rate. It then resolves the subject name and the registration with cached statements. All result
 * rows are read before any lookup runs, so the two steps must stay in that order. The CSV export
 * reloads the rows and writes the subject code, the name, the marks and the rate.
 */
#include "SubjectMarks.h"
#include "common/StudentNames.h"
#include "AttendanceMarks.h"
#include "WindowDays.h"
#include "common/CsvFields.h"
#include "common/StudentLookup.h"
#include "platform/Database.h"
#include "platform/TextFile.h"

namespace pupilroll {

namespace stats = common::stats;

namespace {

// The subject's rate over the window: days holding a judgement are lesson days, those holding 1..4 attended.
QString windowRate(const stats::DayCells& days)
{
    // Example: for cells {1, 0, 2, empty, 7}, the 1, 0 and 2 count as lesson days (3) and the 1
    // and 2 as attended (2), giving attendanceRateText(2, 3).
    int lessonDays = 0;
    int attended = 0;
    for (const std::optional<int>& day : days) {
        // Empty cells and codes outside 0..4 count as neither lesson days nor attended days.
        if (!day || *day < 0 || *day > 4)
            continue;
        ++lessonDays;
        if (*day > 0)
            ++attended;
    }
    // When attendanceRateText gives no text, the rate becomes an empty string.
    return stats::attendanceRateText(attended, lessonDays).value_or(QString());
}

} // namespace

// Falls back to the shared missing-student name when the master has no row.
QString studentNameOf(const QSqlDatabase& master, const QString& studentNumber)
{
    const std::optional<common::StudentRecord> student = common::lookupStudent(master, studentNumber);
    return student ? student->name : common::kMissingStudentName;
}

std::vector<SubjectMarks> loadSubjectMarks(const QSqlDatabase& master, const QSqlDatabase& attendance,
                                           const QString& studentNumber)
{
    // Both statements are prepared once and run again for every subject row below.
    QSqlQuery& subjectName =
        platform::cachedStatement(master, QStringLiteral("SELECT KMNO, KMNA FROM Subjlist WHERE KMNO = ?"));
    QSqlQuery& registration = platform::cachedStatement(
        attendance, QStringLiteral("SELECT 1 FROM 履修データ WHERE Gno = ? AND Kamoku = ?"));

    // Every kamoku from the first to the last summary code inclusive is left out, so any code that
    // sorts between them is dropped as well.
    QSqlQuery rows = platform::runSql(
        attendance,
        QStringLiteral("SELECT kamoku, %1 FROM 出欠状況データ WHERE gno = ? AND (kamoku < ? OR kamoku > ?) "
                       "ORDER BY kamoku")
            .arg(stats::dayColumnList()),
        {studentNumber, stats::kSummarySubjects.front(), stats::kSummarySubjects.back()});
    // All rows are read before the lookups: a server connection drops a result left open on it.
    std::vector<SubjectMarks> marks;
    while (rows.next()) {
        SubjectMarks row;
        row.subject = rows.value(0).toString();
        row.days = stats::readDayCells(rows, 1);
        // The rate comes from the raw codes, before any name lookup.
        row.rate = windowRate(row.days);
        marks.push_back(std::move(row));
    }
    for (SubjectMarks& row : marks) {
        platform::execPrepared(subjectName, {row.subject});
        // Only the first master row is used. When no row exists, the row keeps its own code and
        // takes the unknown-subject name.
        if (subjectName.next()) {
            row.subjectCode = subjectName.value(0).toString();
            row.subjectName = subjectName.value(1).toString();
        } else {
            row.subjectCode = row.subject;
            row.subjectName = kUnknownSubjectName;
        }
        // Finished each time so the same statement can run again for the next row.
        subjectName.finish();
        platform::execPrepared(registration, {studentNumber, row.subject});
        // Registered means that at least one 履修データ row exists for this student and subject.
        row.registered = registration.next();
        registration.finish();
    }
    return marks;
}

ExportResult exportSubjectMarksCsv(const QSqlDatabase& master, const QSqlDatabase& attendance,
                                   const QDate& windowStart, const QString& studentNumber, const QString& path)
{
    // No subject rows means nothing is written and NoRows is returned.
    const std::vector<SubjectMarks> marks = loadSubjectMarks(master, attendance, studentNumber);
    if (marks.empty())
        return ExportResult::NoRows;
    // Looked up once and repeated on every line.
    const QString name = studentNameOf(master, studentNumber);
    QStringList lines;
    lines << common::csvLine(QStringList{QStringLiteral("学籍番号"), QStringLiteral(" 氏名"), QStringLiteral("科目"),
                                         QStringLiteral(" 科目名")}
                                 + csvDateLabels(windowStart) + QStringList{QStringLiteral("出席率")},
                             true);
    for (const SubjectMarks& row : marks) {
        // The file's code column takes subjectCode. The grid shows the row's own kamoku instead.
        QStringList fields{studentNumber, name, row.subjectCode, row.subjectName};
        for (const std::optional<int>& day : row.days)
            fields << judgementMark(day).text;
        // Each line has 4 leading fields, 31 marks and the rate, so 36 fields in all.
        fields << row.rate;
        lines << common::csvLine(fields, true);
    }
    platform::writeTextFile(path, lines, platform::TextEncoding::Cp932);
    return ExportResult::Written;
}

} // namespace pupilroll
