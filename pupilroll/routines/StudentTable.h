#pragma once
#include "common/stats/StatisticsRows.h"
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <vector>

// The student day table: every student's day-summary row of the window, by number, teachers left out.
namespace pupilroll {

inline const QString kUnknownSubjectName = QStringLiteral("＊＊　＊＊");
inline const QString kNoSummaryRowsMessage = QStringLiteral("出欠更新がされていません");
inline const QString kNoRowsToExportMessage = QStringLiteral("出欠状況データがありません");
inline const QString kExportedMessage = QStringLiteral("ＣＳＶ出力しました");

struct StudentDays {
    QString number;
    QString name;
    common::stats::DayCells days; // DayStatus of each day
};

struct StudentTable {
    bool hasSummaryRows = false;     // teachers' rows count here, though they are not listed
    std::vector<StudentDays> students;
};
// The day-summary rows ordered by number, with the name from the student master ("＊＊　＊＊" when the
// number has no master row); people of the teacher grade are left out.
StudentTable loadStudentTable(const QSqlDatabase& master, const QSqlDatabase& attendance);

enum class ExportResult { Written, NoRows };
// Writes the table read anew from the database: 33 quoted fields a line, CP932, CRLF. Writes nothing when
// there is no day-summary row. Throws Failure when the file cannot be written.
ExportResult exportStudentTableCsv(const QSqlDatabase& master, const QSqlDatabase& attendance,
                                   const QDate& windowStart, const QString& path);

} // namespace pupilroll
