#pragma once
#include "common/StudentNumberRange.h"
#include <QString>
#include <vector>

class QPainter;
class QPrinter;

// The student card "出席カード" (ActiveReport1): one detail band of 3120 twips per student, drawn with
// QPainter in twips (1440 to the inch) at the positions of the layout.
namespace cardprint {

constexpr int kTwipsPerInch = 1440;
constexpr int kBandHeight = 3120;
inline const QString kCardTitle = QStringLiteral("出席カード");

// Draws one card with its top left corner at the painter's origin; the painter works in twips.
void DrawCard(QPainter& painter, const common::StudentEntry& student);
// Prints one card per student, in the order given, as many bands to a page as fit. No student: one empty page.
void PrintCards(QPrinter& printer, const std::vector<common::StudentEntry>& students);

} // namespace cardprint
