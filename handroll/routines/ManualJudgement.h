#pragma once
#include <QString>
#include <QVariant>
#include <optional>

namespace handroll {

// ManualJudgementCode: the work table alone swaps present and absent.
enum class ManualJudgementCode { Present = 0, Absent = 1, Late = 2, LeftEarly = 3, LateAndLeftEarly = 4 };

// The code and text cells of a grid row after one click on its judgement.
struct ManualJudgementCells {
    QString code;
    QString text;
};

// One click: present (empty or "0"), absent, late, left early, both, present again. Only the code cell
// decides, compared as text; nullopt for any other code (the cells stay as they are).
std::optional<ManualJudgementCells> nextManualJudgement(const QString& codeCell);

// A grid row whose judgement is anything but present stands out (Flagged); a present row keeps its band.
// The grid paints every row by this, whether a click or a fill of the grid put the judgement there.
enum class ManualRowPaint { Band, Flagged };
ManualRowPaint manualRowPaint(const QString& codeCell);

// The authenticated judgement of a work row: Shantei as a JudgementCode and ShanteiN.
struct AuthenticatedJudgement {
    QVariant code;
    QVariant text;
};
AuthenticatedJudgement authenticatedJudgement(const QVariant& manualCode, const QVariant& manualText);

} // namespace handroll
