/*
 * Reads and writes the output patterns in 外部出力パターン, each made of a number, a name, five texts
 * pt_0..pt_4 and three headings pt_h1..pt_h3. patternOf and valuesOf follow the column order of
 * kPatternColumns, which findPattern's select and storePattern's insert both use. Picker items are
 * number-dash-name, and pickerPatternNumber reads the number back from them. The spare caption and
 * the default headings come from the settings table 期.
 */
#include "OutputPatterns.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "common/schema/Names.h"
#include <cmath>

namespace subjroll {

namespace {

// This order fixes the order in which valuesOf must give its values for the INSERT.
const QString kPatternColumns =
    QStringLiteral("pt_no, pt_name, pt_0, pt_1, pt_2, pt_3, pt_4, pt_h1, pt_h2, pt_h3");

OutputPattern patternOf(const QSqlQuery& query)
{
    OutputPattern pattern;
    pattern.number = platform::field(query, common::col::pt_no).toInt();
    pattern.name = platform::fieldText(query, common::col::pt_name);
    for (int i = 0; i < 5; ++i)
        pattern.texts[i] = platform::fieldText(query, QStringLiteral("pt_%1").arg(i));
    for (int i = 0; i < 3; ++i)
        pattern.headings[i] = platform::fieldText(query, QStringLiteral("pt_h%1").arg(i + 1));
    return pattern;
}

// Gives number, name, pt_0..pt_4, then pt_h1..pt_h3: the order of kPatternColumns.
QVariantList valuesOf(const OutputPattern& pattern)
{
    QVariantList values{pattern.number, pattern.name};
    for (const QString& text : pattern.texts)
        values << text;
    for (const QString& heading : pattern.headings)
        values << heading;
    return values;
}

} // namespace

QStringList patternPickerItems(const QSqlDatabase& master)
{
    QStringList items;
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT pt_no, pt_name FROM 外部出力パターン ORDER BY pt_no"));
    while (query.next())
        items << platform::fieldText(query, common::col::pt_no) + u'-' + platform::fieldText(query, common::col::pt_name);
    return items;
}

// Only whole numbers up to 1e9 in magnitude are accepted, which fits in int: "3" gives 3, while
// "3.5", "2e10" and "abc" give nothing.
std::optional<int> typedPatternNumber(const QString& text)
{
    const std::optional<double> number = platform::values::toNumber(text);
    // pt_no is a whole number: a fraction would be stored as another pattern than the one typed.
    if (!number || std::floor(*number) != *number || std::abs(*number) > 1e9)
        return std::nullopt;
    return static_cast<int>(*number);
}

// Reads the text before the first '-': "12-name" gives 12. A text without a dash is read whole, as
// if it were typed.
std::optional<int> pickerPatternNumber(const QString& pickerText)
{
    const qsizetype dash = pickerText.indexOf(u'-');
    return typedPatternNumber(dash < 0 ? pickerText : pickerText.left(dash));
}

bool anyPatternExists(const QSqlDatabase& master)
{
    return platform::scalarSql(master, QStringLiteral("SELECT 1 FROM 外部出力パターン LIMIT 1")).isValid();
}

std::optional<OutputPattern> findPattern(const QSqlDatabase& master, int number)
{
    QSqlQuery query = platform::runSql(
        master, QStringLiteral("SELECT %1 FROM 外部出力パターン WHERE pt_no = ?").arg(kPatternColumns), {number});
    if (!query.next())
        return std::nullopt;
    return patternOf(query);
}

// Keeps the preferred pattern while it still exists, else falls back to the lowest number. It
// gives nothing when the table is empty, where MIN returns Null.
std::optional<int> patternToOpen(const QSqlDatabase& master, std::optional<int> preferred)
{
    if (preferred && findPattern(master, *preferred))
        return preferred;
    const QVariant lowest = platform::scalarSql(master, QStringLiteral("SELECT MIN(pt_no) FROM 外部出力パターン"));
    if (!lowest.isValid() || lowest.isNull())
        return std::nullopt;
    return lowest.toInt();
}

// With no settings row, the caption is 予備.
QString spareFieldCaption(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT yobin FROM 期"));
    if (!query.next())
        return QStringLiteral("予備");
    return platform::fieldText(query, common::col::yobin);
}

// With no settings row, all three headings are empty.
std::array<QString, 3> defaultHeadings(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT h1, h2, h3 FROM 期"));
    if (!query.next())
        return {};
    return {platform::fieldText(query, common::col::h1), platform::fieldText(query, common::col::h2),
            platform::fieldText(query, common::col::h3)};
}

// Updates first and inserts only when no row changed. Both statements run in one transaction, and
// commit is reached only when they have finished.
void storePattern(const QSqlDatabase& master, const OutputPattern& pattern)
{
    platform::SqlTransaction transaction(master);
    QVariantList values = valuesOf(pattern);
    // The number moves from the front to the end, so the values line up with the SET list and then
    // WHERE pt_no.
    values.removeFirst();
    values << pattern.number;
    QSqlQuery update = platform::runSql(
        master,
        QStringLiteral("UPDATE 外部出力パターン SET pt_name = ?, pt_0 = ?, pt_1 = ?, pt_2 = ?, pt_3 = ?, pt_4 = ?,"
                       " pt_h1 = ?, pt_h2 = ?, pt_h3 = ? WHERE pt_no = ?"),
        values);
    if (update.numRowsAffected() == 0)
        platform::runSql(master,
                         QStringLiteral("INSERT INTO 外部出力パターン (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                             .arg(kPatternColumns),
                         valuesOf(pattern));
    transaction.commit();
}

// Returns how many rows were removed: 0 when no pattern had that number.
int deletePatternRows(const QSqlDatabase& master, int number)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("DELETE FROM 外部出力パターン WHERE pt_no = ?"), {number});
    return query.numRowsAffected();
}

} // namespace subjroll
