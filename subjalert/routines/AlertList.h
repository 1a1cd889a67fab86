#pragma once
#include "common/AppContext.h"
#include "recordcard/routines/AttendanceMargin.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace subjalert {

// One registered student whose margin in a subject has fallen below three lessons.
struct AlertRow {
    QString studentNo;   // Gno of the tally row
    QString studentName; // gname, or ＊＊　＊＊ when the student is missing from 学生マスター
    QString subject;     // kamoku
    QString subjectName; // KMNA
    recordcard::SubjectTally tally;

    // The ten values in the order of the grid's columns and the CSV's fields.
    QStringList values() const;
};

// Every subject with a minimum (KMsaitei > 0), by code; within it every registered student with a tally
// whose margin is below 3, by number. Teachers' cards are listed like students.
std::vector<AlertRow> BuildAlertList(const common::AppContext& context);

inline const QStringList kAlertCsvHeadings = {
    QStringLiteral("学籍番号"), QStringLiteral("氏名"),   QStringLiteral("科目"),   QStringLiteral("科目名"),
    QStringLiteral("授業数"),   QStringLiteral("最低数"), QStringLiteral("出席数"), QStringLiteral("欠席数"),
    QStringLiteral("残授数"),   QStringLiteral("よゆう")};

// Writes the CSV (CP932, CRLF, every field quoted, quotes doubled): the heading line, then every row but
// teachers' cards. Returns the number of data lines. Throws Failure when the file cannot be written.
int WriteAlertCsv(const QString& path, const std::vector<AlertRow>& rows);

} // namespace subjalert
