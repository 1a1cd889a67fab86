#pragma once
#include "common/AppContext.h"
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace absentwatch {

constexpr int kDefaultThreshold = 7;
constexpr int kLowestThreshold = 7;
constexpr int kHighestThreshold = 31;

// The threshold stored in 期.absentwatchhi as its text; "7" when it is empty or holds no number.
// nullopt when 期 has no row.
std::optional<QString> ReadAbsenceThreshold(const QSqlDatabase& master);

enum class ThresholdChange { Stored, NotANumber, OutOfRange, NoSettingsRow };
// Stores the typed text as the new threshold when it is a number from 7 to 31 (a fraction included).
ThresholdChange ChangeAbsenceThreshold(const QSqlDatabase& master, const QString& typed);

// One student with a run of days without attendance at or above the threshold.
struct AbsenceRow {
    QString studentNo;
    QString studentName;    // ＊＊　＊＊ when missing from 学生マスター
    QString lastAttendance; // "yy/mm/dd"; empty when the window start cannot be read
    int run = 0;            // renzoku

    QStringList values() const { return {studentNo, studentName, lastAttendance, QString::number(run)}; }
};

// The day before the run: window start + 30 days − run, "yy/mm/dd". Empty when Symd holds no date.
QString lastAttendanceDay(const QVariant& windowStart, int run);

// The DaySummary rows whose run is at least the threshold, longest run first, then by number.
std::vector<AbsenceRow> LoadAbsenceList(const common::AppContext& context, double threshold);

inline const QStringList kAbsenceCsvHeadings = {QStringLiteral("学籍番号"), QStringLiteral("氏名"),
                                                QStringLiteral("最終出席日"), QStringLiteral("連続欠席数")};

// Writes the CSV (CP932, CRLF, every field quoted, quotes doubled): the heading line, then every row but
// teachers' cards. Returns the number of data lines. Throws Failure when the file cannot be written.
int WriteAbsenceCsv(const QString& path, const std::vector<AbsenceRow>& rows);

} // namespace absentwatch
