#include "CardLayout.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

namespace cardprint {

namespace {

constexpr int kTwipsPerPoint = 20;

struct Box {
    int left, top, width, height;
    QRect rect() const { return QRect(left, top, width, height); }
};

// Positions of the layout, in twips from the band's top left corner.
constexpr Box kStripeTop{0, 142, 5386, 283};     // Image1
constexpr Box kTitle{567, 709, 2409, 425};        // Field1
constexpr Box kNumberLabel{1843, 1417, 992, 284}; // Label1
constexpr Box kNameLabel{3402, 1417, 992, 284};   // Label2
constexpr Box kNumber{1843, 1843, 1275, 283};     // Field2
constexpr Box kName{3402, 1843, 1275, 283};       // Field3
constexpr Box kStripeBottom{0, 2268, 5386, 283};  // Image2

// ＭＳ Ｐゴシック where the machine has it, otherwise a Japanese proportional gothic face. The size is set in
// pixels because one painter unit is one twip.
QFont cardFont(double points, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(qRound(points * kTwipsPerPoint));
    font.setBold(bold);
    return font;
}

// The card's stripe: a navy band crossed by slanted light-blue bars, drawn rather than taken from a picture.
void drawStripe(QPainter& painter, const Box& box)
{
    const QRect area = box.rect();
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, QColor(0, 51, 102));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(102, 170, 221));
    constexpr int kPitch = 340;
    constexpr int kBar = 120;
    for (int x = area.left() - area.height(); x < area.right(); x += kPitch) {
        QPainterPath bar;
        bar.moveTo(x, area.bottom() + 1);
        bar.lineTo(x + area.height(), area.top());
        bar.lineTo(x + area.height() + kBar, area.top());
        bar.lineTo(x + kBar, area.bottom() + 1);
        bar.closeSubpath();
        painter.drawPath(bar);
    }
    painter.restore();
}

void drawText(QPainter& painter, const Box& box, const QString& text, const QFont& font)
{
    painter.setFont(font);
    painter.drawText(box.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

} // namespace

void DrawCard(QPainter& painter, const common::StudentEntry& student)
{
    drawStripe(painter, kStripeTop);
    painter.setPen(Qt::black);
    drawText(painter, kTitle, kCardTitle, cardFont(20.25, true));
    const QFont small = cardFont(9, false);
    drawText(painter, kNumberLabel, QStringLiteral("学籍番号"), small);
    drawText(painter, kNameLabel, QStringLiteral("氏名"), small);
    drawText(painter, kNumber, student.gno, small);
    drawText(painter, kName, student.name, small);
    drawStripe(painter, kStripeBottom);
}

void PrintCards(QPrinter& printer, const std::vector<common::StudentEntry>& students)
{
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = static_cast<double>(printer.resolution()) / kTwipsPerInch;
    const int bandsPerPage = std::max(1, static_cast<int>(printer.height() / scale) / kBandHeight);
    for (std::size_t i = 0; i < students.size(); ++i) {
        const int slot = static_cast<int>(i % bandsPerPage);
        if (i > 0 && slot == 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, slot * kBandHeight);
        DrawCard(painter, students[i]);
        painter.restore();
    }
}

} // namespace cardprint
