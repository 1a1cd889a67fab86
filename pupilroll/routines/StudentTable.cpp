/*
 * Builds the student day table by reading the day-summary rows in number order and joining each
 * row to the student master for its name, leaving teachers out. The CSV export does not reuse a
 * table already on screen. It reads the table again through loadStudentTable and writes one mark
 * text for each day.
 */
#include "StudentTable.h"
#include "common/StudentNames.h"
#include "AttendanceMarks.h"
#include "WindowDays.h"
#include "common/CsvFields.h"
#include "common/StudentLookup.h"
#include "platform/Database.h"
#include "platform/TextFile.h"
#include <QHash>

namespace pupilroll {

namespace stats = common::stats;

namespace {

// One day-summary row: the gno and its day cells.
struct SummaryRow {
    QString number;
    stats::DayCells days;
};

// Selects only rows whose kamoku is the DaySummary subject. Day cells are read from result column
// 1 onward, after gno.
std::vector<SummaryRow> readDaySummaryRows(const QSqlDatabase& attendance)
{
    QSqlQuery query = platform::runSql(
        attendance, QStringLiteral("SELECT gno, %1 FROM 出欠状況データ WHERE kamoku = ? ORDER BY gno")
                        .arg(stats::dayColumnList()),
        {stats::summarySubject(stats::SummaryRow::DaySummary)});
    std::vector<SummaryRow> rows;
    while (query.next())
        rows.push_back({query.value(0).toString(), stats::readDayCells(query, 1)});
    return rows;
}

} // namespace

StudentTable loadStudentTable(const QSqlDatabase& master, const QSqlDatabase& attendance)
{
    StudentTable table;
    const std::vector<SummaryRow> rows = readDaySummaryRows(attendance);
    // This is set before teachers are filtered out, so a table holding only teachers still counts
    // as having rows but lists nobody.
    table.hasSummaryRows = !rows.empty();
    if (rows.empty())
        return table;
    // The whole master is loaded into a hash once, rather than queried once per summary row.
    const QHash<QString, common::StudentRecord> students = common::lookupAllStudents(master);
    table.students.reserve(rows.size());
    for (const SummaryRow& row : rows) {
        // A null number is never looked up. It is treated like a number with no master row.
        const auto student = row.number.isNull() ? students.constEnd() : students.constFind(row.number);
        const bool known = student != students.constEnd();
        // Only known teachers are skipped. An unknown number stays listed under the
        // missing-student name.
        if (known && student->isTeacher())
            continue;
        table.students.push_back({row.number, known ? student->name : common::kMissingStudentName, row.days});
    }
    return table;
}

ExportResult exportStudentTableCsv(const QSqlDatabase& master, const QSqlDatabase& attendance,
                                   const QDate& windowStart, const QString& path)
{
    // The database is read again here, so the file reflects the data at export time, not what the
    // grid showed.
    const StudentTable table = loadStudentTable(master, attendance);
    if (!table.hasSummaryRows)
        return ExportResult::NoRows;
    QStringList lines;
    // The header holds the number, the name, then one month/day label for each window day.
    lines << common::csvLine(QStringList{QStringLiteral("学籍番号"), QStringLiteral(" 氏名")} + csvDateLabels(windowStart),
                             true);
    for (const StudentDays& student : table.students) {
        QStringList fields{student.number, student.name};
        for (const std::optional<int>& day : student.days)
            fields << dayStatusMark(day).text;
        lines << common::csvLine(fields, true);
    }
    // Failure from the write propagates to the caller.
    platform::writeTextFile(path, lines, platform::TextEncoding::Cp932);
    return ExportResult::Written;
}

} // namespace pupilroll
