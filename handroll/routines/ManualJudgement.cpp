/*
 * Keeps the manual judgement rules as plain text comparisons: the click cycle over codes 0 to 4,
 * which codes flag a grid row, and how a work code becomes the stored authenticated judgement.
 */
#include "ManualJudgement.h"
#include "common/Judgement.h"

namespace handroll {

std::optional<ManualJudgementCells> nextManualJudgement(const QString& codeCell)
{
    if (codeCell.isEmpty() || codeCell == QLatin1String("0"))
        return ManualJudgementCells{QStringLiteral("1"), QStringLiteral("欠席")};
    if (codeCell == QLatin1String("1"))
        return ManualJudgementCells{QStringLiteral("2"), QStringLiteral("遅刻")};
    if (codeCell == QLatin1String("2"))
        return ManualJudgementCells{QStringLiteral("3"), QStringLiteral("早退")};
    if (codeCell == QLatin1String("3"))
        return ManualJudgementCells{QStringLiteral("4"), QStringLiteral("遅刻,早退")};
    // Code 4 wraps back to "0" with empty text, so five clicks return a row to where it started.
    if (codeCell == QLatin1String("4"))
        return ManualJudgementCells{QStringLiteral("0"), QStringLiteral("")};
    return std::nullopt;
}

ManualRowPaint manualRowPaint(const QString& codeCell)
{
    for (const char* code : {"1", "2", "3", "4"})
        if (codeCell == QLatin1String(code))
            return ManualRowPaint::Flagged;
    return ManualRowPaint::Band;
}

AuthenticatedJudgement authenticatedJudgement(const QVariant& manualCode, const QVariant& manualText)
{
    // Only empty, "0" and "1" are translated. For example, work code "1" gives Absent with
    // judgementText(0), and "3" keeps its code and its own text.
    const QString code = manualCode.isNull() ? QString() : manualCode.toString();
    if (code.isEmpty() || code == QLatin1String("0"))
        return {static_cast<int>(common::JudgementCode::Present), QStringLiteral("")};
    if (code == QLatin1String("1"))
        return {static_cast<int>(common::JudgementCode::Absent), common::judgementText(0)};
    return {manualCode, manualText};
}

} // namespace handroll
