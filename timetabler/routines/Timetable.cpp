/*
 * Reads and writes the weekly timetable through the master database connection. Picker items are
 * built as code, hyphen, name from Subjlist, both for the full picker list and for each stored
 * period, so the window can match them by exact text. Period spans come from the stored period
 * times, and the settings check only tests whether 期 has any row. Saving one weekday writes only
 * the periods the caller chose, inside one transaction, updating the existing row or inserting
 * one.
 */
#include "Timetable.h"
#include "common/StoredPeriodTimes.h"
#include "common/SubjectPicker.h"
#include "common/schema/Schema.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace timetabler {

namespace {

// Builds the column name for a period through sqlName; for example, period 3 gives sqlName of
// "3jikmno".
QString subjectColumn(int period)
{
    return common::schema::sqlName(QStringLiteral("%1jikmno").arg(period));
}

// LoadSubjectItems and LoadWeekday both use this format, and the window finds the stored subject
// by exact text match on it, so the two must agree.
QString pickerItem(const QString& code, const QString& name) { return code + QStringLiteral("-") + name; }

} // namespace

QStringList LoadSubjectItems(const QSqlDatabase& master)
{
    QStringList items;
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT KMNO, KMNA FROM Subjlist"));
    while (query.next())
        items << pickerItem(platform::fieldText(query, common::col::KMNO),
                            platform::fieldText(query, common::col::KMNA));
    return items;
}

QString periodSpanText(const std::optional<QTime>& start, const std::optional<QTime>& end)
{
    // Without a start time there is no span at all, even when an end time is stored.
    if (!start)
        return {};
    const QString format = QStringLiteral("HH:mm");
    // For example, 08:50 and 09:40 give "08:50-09:40", and a missing end gives "08:50-".
    return start->toString(format) + QStringLiteral("-") + (end ? end->toString(format) : QString());
}

PeriodTexts LoadPeriodSpans(const QSqlDatabase& master)
{
    PeriodTexts spans;
    const std::optional<common::StoredPeriodTimes> times = common::ReadStoredPeriodTimes(master);
    if (!times)
        return spans;
    for (int period = 1; period <= kPeriods; ++period)
        spans[period - 1] = periodSpanText(times->start[period], times->end[period]);
    return spans;
}

bool HasSettingsRow(const QSqlDatabase& master)
{
    return platform::scalarSql(master, QStringLiteral("SELECT 1 FROM 期")).isValid();
}

PeriodTexts LoadWeekday(const QSqlDatabase& master, int weekday)
{
    PeriodTexts items;
    QStringList columns;
    for (int period = 1; period <= kPeriods; ++period)
        columns << subjectColumn(period);
    QSqlQuery row = platform::runSql(
        master, QStringLiteral("SELECT %1 FROM 時間割マスター WHERE Kyoubi = ?").arg(columns.join(QStringLiteral(", "))),
        {weekday});
    // Only the first row found for the weekday is read; with no row every period stays empty.
    if (!row.next())
        return items;
    QStringList codes;
    for (int period = 1; period <= kPeriods; ++period)
        codes << platform::fieldText(row, common::col::timetablePeriod(period));
    // The row query is finished before the per-period subject lookups run on the same connection.
    row.finish();

    for (int period = 1; period <= kPeriods; ++period) {
        const QString& code = codes[period - 1];
        const std::optional<double> number = platform::values::toNumber(code);
        // Empty text or a numeric zero means no subject; "0" is what SaveWeekday stores for an
        // item without a code.
        if (code.isEmpty() || (number && *number == 0))
            continue;
        QSqlQuery subject =
            platform::runSql(master, QStringLiteral("SELECT KMNO, KMNA FROM Subjlist WHERE KMNO = ?"), {code});
        // A code that is no longer in Subjlist leaves the period empty.
        if (subject.next())
            items[period - 1] = pickerItem(platform::fieldText(subject, common::col::KMNO),
                                           platform::fieldText(subject, common::col::KMNA));
    }
    return items;
}

void SaveWeekday(const QSqlDatabase& master, int weekday, const WeekdayChoices& choices)
{
    QStringList columns;
    QVariantList values;
    for (int period = 1; period <= kPeriods; ++period) {
        const PeriodChoice& choice = choices[period - 1];
        // A period without a choice is left out of both columns and values, so its stored value is
        // not touched.
        if (!choice)
            continue;
        columns << subjectColumn(period);
        if (choice->isEmpty()) {
            // A Null string clears the column.
            values << QVariant(QMetaType(QMetaType::QString)); // no subject
        } else {
            const QString code = common::subjectCodeOf(*choice);
            // An item with an empty code part is stored as "0", which LoadWeekday reads back as no
            // subject.
            values << (code.isEmpty() ? QStringLiteral("0") : code);
        }
    }

    // The existence check and the write share one transaction, and commit is reached only when no
    // Failure was thrown.
    platform::SqlTransaction transaction(master);
    // Every row of the weekday, should there be more than one: none of them may keep an old subject.
    const bool exists =
        platform::scalarSql(master, QStringLiteral("SELECT 1 FROM 時間割マスター WHERE Kyoubi = ?"), {weekday}).isValid();
    // With a row present and nothing chosen there is nothing to update, so no statement runs.
    if (exists && !columns.isEmpty()) {
        QStringList assignments;
        for (const QString& column : columns)
            assignments << column + QStringLiteral(" = ?");
        // The bound values follow the SET placeholders in column order, then the weekday for the
        // WHERE clause.
        QVariantList bound = values;
        bound << weekday;
        platform::runSql(master,
                         QStringLiteral("UPDATE 時間割マスター SET %1 WHERE Kyoubi = ?")
                             .arg(assignments.join(QStringLiteral(", "))),
                         bound);
    } else if (!exists) {
        // There is one placeholder for Kyoubi plus one per chosen column; with no choices the row
        // is inserted with Kyoubi alone.
        QStringList marks(columns.size() + 1, QStringLiteral("?"));
        QVariantList bound{weekday};
        bound << values;
        platform::runSql(master,
                         QStringLiteral("INSERT INTO 時間割マスター (Kyoubi%1) VALUES (%2)")
                             .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", ")),
                                  marks.join(QStringLiteral(", "))),
                         bound);
    }
    transaction.commit();
}

} // namespace timetabler
