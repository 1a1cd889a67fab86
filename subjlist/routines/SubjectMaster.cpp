/*
 * Reads and writes the subject master Subjlist. listSubjects and findSubject turn rows into
 * SubjectRow through rowOf. numberText and leadingNumber turn stored and typed numbers into what
 * the editor shows and compares. SaveSubject checks the typed boxes, then updates or inserts
 * inside one transaction. DeleteSubject removes a row by its code alone.
 */
#include "SubjectMaster.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

#include <QRegularExpression>
#include <cmath>

namespace subjlist {

namespace {

// The code is read as text, while the name and both numbers stay as variants, so a Null column can
// be told apart from empty text or zero.
SubjectRow rowOf(const QSqlQuery& query)
{
    return {platform::fieldText(query, common::col::KMNO), platform::field(query, common::col::KMNA),
            platform::field(query, common::col::KMtani), platform::field(query, common::col::KMsaitei)};
}

// A typed number box: the number when the whole text reads as one a row may hold, else 0 (a number with too
// many digits is refused before this).
double storedNumber(const QString& text) { return platform::values::toFiniteNumber(text).value_or(0.0); }

// An empty box stores empty text, never Null.
QString storedText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

} // namespace

std::vector<SubjectRow> listSubjects(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(
        master, QStringLiteral("SELECT KMNO, KMNA, KMtani, KMsaitei FROM Subjlist ORDER BY KMNO"));
    std::vector<SubjectRow> rows;
    while (query.next())
        rows.push_back(rowOf(query));
    return rows;
}

std::optional<SubjectRow> findSubject(const QSqlDatabase& master, const QString& code)
{
    QSqlQuery query = platform::runSql(
        master, QStringLiteral("SELECT KMNO, KMNA, KMtani, KMsaitei FROM Subjlist WHERE KMNO = ?"), {code});
    if (!query.next())
        return std::nullopt;
    return rowOf(query);
}

// A Null or invalid value shows 0, and a value that does not convert to a double shows as its own
// text. Whole numbers below 1e15 in magnitude print without a fraction, so 12.0 gives "12".
// Anything else uses 15 significant digits, so 2.5 gives "2.5".
QString numberText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral("0");
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    if (std::floor(number) == number && std::fabs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', 15);
}

// Only the leading number is taken: " 12abc" gives 12, "-.5x" gives -0.5, and "abc" or empty text
// give 0. The pattern is compiled once and kept.
double leadingNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([+-]?(\d+(\.\d*)?|\.\d+)))"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

SaveEnd SaveSubject(const QSqlDatabase& master, const SubjectFields& fields)
{
    // Before the comparison, which infinities would pass.
    if (platform::values::isNumberBeyondRange(fields.planned)) {
        platform::showMessage(kPlannedBeyondRangeMessage);
        return SaveEnd::PlannedBeyondRange;
    }
    if (platform::values::isNumberBeyondRange(fields.minimum)) {
        platform::showMessage(kMinimumBeyondRangeMessage);
        return SaveEnd::MinimumBeyondRange;
    }
    // Compared by leading numbers, so "5回" against "10" compares 5 with 10. A box that does not
    // begin with a number counts as 0.
    if (leadingNumber(fields.minimum) > leadingNumber(fields.planned)) {
        platform::showMessage(kMinimumAbovePlannedMessage);
        return SaveEnd::MinimumAbovePlanned;
    }
    // Ordered to match both statements' placeholders: name, planned, minimum, then the code last,
    // for the UPDATE's WHERE and for the INSERT's column list.
    const QVariantList values = {storedText(fields.name), storedNumber(fields.planned), storedNumber(fields.minimum),
                                 storedText(fields.code)};
    // The existence check and the write share one transaction. commit is reached only when both
    // statements have run.
    platform::SqlTransaction transaction(master);
    // storedText turns a null code into empty text, so the lookup uses the same key the write
    // stores.
    if (platform::scalarSql(master, QStringLiteral("SELECT 1 FROM Subjlist WHERE KMNO = ?"), {storedText(fields.code)}).isValid())
        platform::runSql(master, QStringLiteral("UPDATE Subjlist SET KMNA = ?, KMtani = ?, KMsaitei = ? WHERE KMNO = ?"),
                         values);
    else
        platform::runSql(master, QStringLiteral("INSERT INTO Subjlist (KMNA, KMtani, KMsaitei, KMNO) VALUES (?, ?, ?, ?)"),
                         values);
    transaction.commit();
    return SaveEnd::Stored;
}

void DeleteSubject(const QSqlDatabase& master, const QString& code)
{
    platform::runSql(master, QStringLiteral("DELETE FROM Subjlist WHERE KMNO = ?"), {code});
}

} // namespace subjlist
