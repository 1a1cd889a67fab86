/*
 * Checks, loads and stores the settings row 期 and derives the chooser's folder from a picked path.
 * Dates are checked before anything is stored; loading reads the first row, and storing updates
 * the existing row inside a transaction.
 */
#include "TermSettings.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace settings {

namespace {

// A null QString becomes an empty text, so the UPDATE never writes NULL into these columns.
QString stored(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

} // namespace

std::optional<TermProblem> checkTermDates(const QString& start, const QString& end)
{
    // Both boxes are trimmed first, and the start is checked before the end, so when both are
    // wrong only the start is named.
    const std::optional<QDate> first = platform::values::parseDate(start.trimmed());
    if (!first)
        return TermProblem::StartNotADate;
    const std::optional<QDate> last = platform::values::parseDate(end.trimmed());
    if (!last)
        return TermProblem::EndNotADate;
    // Only a strictly earlier end is refused; equal start and end dates pass.
    if (*last < *first)
        return TermProblem::EndBeforeStart;
    return std::nullopt;
}

QString termProblemMessage(TermProblem problem)
{
    switch (problem) {
    case TermProblem::StartNotADate: return QStringLiteral("期間設定の開始日を日付で入力してください（例　2009/10/01）");
    case TermProblem::EndNotADate: return QStringLiteral("期間設定の終了日を日付で入力してください（例　2010/03/20）");
    case TermProblem::EndBeforeStart: return QStringLiteral("期間設定の終了日が開始日より前です");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

std::optional<TermSettings> loadTermSettings(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT ksymd, keymd, ip, idpass, Dir, File FROM 期"));
    if (!query.next())
        return std::nullopt;
    using platform::fieldText;
    return TermSettings{fieldText(query, common::col::ksymd), fieldText(query, common::col::keymd),
                        fieldText(query, common::col::ip),    fieldText(query, common::col::idpass),
                        fieldText(query, common::col::Dir),   fieldText(query, common::col::File)};
}

bool saveTermSettings(const QSqlDatabase& master, const TermSettings& values)
{
    // Checked before the transaction opens, so refused dates throw without touching the database.
    if (const std::optional<TermProblem> problem = checkTermDates(values.termStart, values.termEnd))
        throw platform::Failure(termProblemMessage(*problem));
    platform::SqlTransaction transaction(master);
    // The probe runs inside the transaction; returning false leaves it uncommitted.
    if (!platform::scalarSql(master, QStringLiteral("SELECT 1 FROM 期")).isValid())
        return false;
    // The installation prepares exactly one row; every program reads the first.
    platform::runSql(master,
                     QStringLiteral("UPDATE 期 SET ksymd = ?, keymd = ?, ip = ?, idpass = ?, Dir = ?, File = ?"),
                     {stored(values.termStart), stored(values.termEnd), stored(values.segment), stored(values.login),
                      stored(values.readerFolder), stored(values.terminalsRoot)});
    transaction.commit();
    return true;
}

QString folderOfChosenPath(const QString& path)
{
    // The last of either separator counts: "/a/b" cuts at 2 and gives "/a", "/a" cuts at 0 and
    // keeps "/", and "b" has no separator and comes back whole.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0)
        return path;
    // The root folder itself keeps its separator.
    return cut == 0 ? path.left(1) : path.left(cut);
}

} // namespace settings
