#include "StudentTable.h"
#include "AttendanceMarks.h"
#include "StudentNames.h"
#include "WindowDays.h"
#include "common/CsvFields.h"
#include "platform/Database.h"
#include "platform/TextFile.h"
#include <QHash>

namespace pupilroll {

namespace stats = common::stats;

namespace {

struct SummaryRow {
    QString number;
    stats::DayCells days;
};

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

// Every student master row by number, read once for the whole table rather than once per row.
QHash<QString, StudentEntry> readStudents(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT Gno, gname, gakunen FROM 学生マスター"));
    QHash<QString, StudentEntry> students;
    while (query.next()) {
        // A row without a number answers no look-up, as a comparison with NULL finds nothing.
        if (query.value(0).isNull())
            continue;
        const QString number = query.value(0).toString();
        if (!students.contains(number))
            students.insert(number, StudentEntry{query.value(1).toString(), query.value(2).toString()});
    }
    return students;
}

} // namespace

StudentTable loadStudentTable(const QSqlDatabase& master, const QSqlDatabase& attendance)
{
    StudentTable table;
    const std::vector<SummaryRow> rows = readDaySummaryRows(attendance);
    table.hasSummaryRows = !rows.empty();
    if (rows.empty())
        return table;
    const QHash<QString, StudentEntry> students = readStudents(master);
    table.students.reserve(rows.size());
    for (const SummaryRow& row : rows) {
        const auto student = row.number.isNull() ? students.constEnd() : students.constFind(row.number);
        const bool known = student != students.constEnd();
        if (known && student->grade == kTeacherGrade)
            continue;
        table.students.push_back({row.number, known ? student->name : kUnknownName, row.days});
    }
    return table;
}

ExportResult exportStudentTableCsv(const QSqlDatabase& master, const QSqlDatabase& attendance,
                                   const QDate& windowStart, const QString& path)
{
    const StudentTable table = loadStudentTable(master, attendance);
    if (!table.hasSummaryRows)
        return ExportResult::NoRows;
    QStringList lines;
    lines << common::csvLine(QStringList{QStringLiteral("学籍番号"), QStringLiteral(" 氏名")} + csvDateLabels(windowStart),
                             true);
    for (const StudentDays& student : table.students) {
        QStringList fields{student.number, student.name};
        for (const std::optional<int>& day : student.days)
            fields << dayStatusMark(day).text;
        lines << common::csvLine(fields, true);
    }
    platform::writeTextFile(path, lines, platform::TextEncoding::Cp932);
    return ExportResult::Written;
}

} // namespace pupilroll
