/*
 * Reads and checks the absence threshold kept in 期, loads the students whose run of absent days
 * reaches it from the attendance database, and writes that list to a CSV file. Names come from the
 * master database after the runs are read. The window calls ReadAbsenceThreshold on start,
 * ChangeAbsenceThreshold when the user stores a new value, and LoadAbsenceList each time it fills
 * the grid or exports.
 */
#include "AbsenceList.h"
#include "common/CsvFields.h"
#include "common/Judgement.h"
#include "common/StudentNames.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include "platform/TextFile.h"
#include "platform/Values.h"
#include "common/schema/Names.h"
#include <cmath>

namespace absentwatch {

namespace stats = common::stats;

std::optional<QString> ReadAbsenceThreshold(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT absentwatchhi FROM 期"));
    // Only the first row of 期 is read; no row at all gives nullopt rather than the default.
    if (!query.next())
        return std::nullopt;
    const QString stored = platform::fieldText(query, common::col::absentwatchhi);
    // Only this program writes the column, and only numbers; anything else falls back to the default.
    if (!platform::values::isNumber(stored))
        return QString::number(kDefaultThreshold);
    return stored;
}

ThresholdChange ChangeAbsenceThreshold(const QSqlDatabase& master, const QString& typed)
{
    const std::optional<double> days = platform::values::toNumber(typed);
    if (!days)
        return ThresholdChange::NotANumber;
    // Both bounds are inclusive, so "31" is stored and "6.9" is out of range. The text is stored
    // as typed, so "7.5" stays "7.5".
    if (*days < kLowestThreshold || *days > kHighestThreshold)
        return ThresholdChange::OutOfRange;
    platform::SqlTransaction transaction(master);
    // The row is checked first, since an UPDATE on an empty 期 would change nothing and still
    // report Stored.
    if (!platform::scalarSql(master, QStringLiteral("SELECT 1 FROM 期")).isValid())
        return ThresholdChange::NoSettingsRow;
    platform::runSql(master, QStringLiteral("UPDATE 期 SET absentwatchhi = ?"), {typed});
    transaction.commit();
    return ThresholdChange::Stored;
}

QString lastAttendanceDay(const QVariant& windowStart, int run)
{
    const std::optional<QDate> start = stats::windowStartDate(windowStart);
    if (!start)
        return {};
    // Counts back from the window's last day: a run of 7 gives the day kStatusWindowDays − 8 days
    // after the start.
    return platform::values::toShortDate(start->addDays(stats::kStatusWindowDays - 1 - run));
}

std::vector<AbsenceRow> LoadAbsenceList(const common::AppContext& context, double threshold)
{
    // Runs are whole days, so a fractional threshold means its next whole number.
    const int leastRun = static_cast<int>(std::ceil(threshold));
    // A threshold of 7.5 asks for runs of 8 or more. Only DaySummary rows are read, longest run
    // first, with ties ordered by student number.
    QSqlQuery query = platform::runSql(
        context.attendance,
        QStringLiteral("SELECT gno, Symd, renzoku FROM 出欠状況データ WHERE kamoku = ? AND renzoku >= ?"
                       " ORDER BY renzoku DESC, gno"),
        {stats::summarySubject(stats::SummaryRow::DaySummary), leastRun});
    std::vector<AbsenceRow> rows;
    while (query.next()) {
        AbsenceRow row;
        row.studentNo = platform::fieldText(query, common::col::gno);
        row.run = platform::field(query, common::col::renzoku).toInt();
        row.lastAttendance = lastAttendanceDay(platform::field(query, common::col::Symd), row.run);
        rows.push_back(std::move(row));
    }
    // Names are looked up only after the query is drained, through one StudentNames over the
    // master database.
    common::StudentNames names(context.master);
    for (AbsenceRow& row : rows)
        row.studentName = names.nameOf(row.studentNo);
    return rows;
}

int WriteAbsenceCsv(const QString& path, const std::vector<AbsenceRow>& rows)
{
    // The heading line is always written, even when no row qualifies.
    QStringList lines{common::csvLine(kAbsenceCsvHeadings, true)};
    for (const AbsenceRow& row : rows)
        if (!common::isTeacherCard(row.studentNo))
            lines << common::csvLine(row.values(), true);
    platform::writeTextFile(path, lines, platform::TextEncoding::Cp932);
    // Subtracts the heading, and teachers' cards were never added: two rows with one teacher's
    // card return 1.
    return static_cast<int>(lines.size()) - 1;
}

} // namespace absentwatch
