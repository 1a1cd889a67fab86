#include "MarksGrid.h"
#include "routines/WindowDays.h"
#include "platform/WindowPlacement.h"
#include <QHeaderView>
#include <QTableWidget>

namespace pupilroll {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

constexpr int kDayWidth = 300;
constexpr int kCodeWidth = 1000;
constexpr int kNameWidth = 1400;

const Qt::Alignment kLeftBottom = Qt::AlignLeft | Qt::AlignBottom;
const Qt::Alignment kRightCenter = Qt::AlignRight | Qt::AlignVCenter;

QTableWidgetItem* setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    grid->setItem(row, column, item);
    return item;
}

QColor bandOf(int row) { return row % 2 == 0 ? kWhite : kSilver; }

} // namespace

QTableWidget* makeMarksGrid(QWidget* parent)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    grid->setColumnCount(kGridColumns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    return grid;
}

void drawMarksHeader(QTableWidget* grid, const QDate& windowStart, const QString& codeCaption,
                     const QString& nameCaption)
{
    grid->clearContents();
    grid->setRowCount(kFirstDataRow);
    grid->setColumnWidth(0, platform::twipsToPixels(kDayWidth, grid));
    setCell(grid, 1, 1, codeCaption)->setTextAlignment(kLeftBottom);
    grid->setColumnWidth(1, platform::twipsToPixels(kCodeWidth, grid));
    setCell(grid, 1, 2, nameCaption)->setTextAlignment(kLeftBottom);
    grid->setColumnWidth(2, platform::twipsToPixels(kNameWidth, grid));
    const QStringList months = monthLabels(windowStart);
    const QStringList days = dayLabels(windowStart);
    for (int d = 0; d < days.size(); ++d) {
        const int column = kFirstDayColumn + d;
        if (!months[d].isEmpty())
            setCell(grid, 0, column, months[d])->setTextAlignment(kRightCenter);
        setCell(grid, 1, column, days[d])->setTextAlignment(kRightCenter);
        grid->setColumnWidth(column, platform::twipsToPixels(kDayWidth, grid));
    }
}

void fillMarksRow(QTableWidget* grid, int row, const QString& code, const QString& name,
                  const common::stats::DayCells& days, AttendanceMark (*markOf)(std::optional<int>))
{
    const QColor band = bandOf(row);
    setCell(grid, row, 1, code)->setBackground(band);
    setCell(grid, row, 2, name)->setBackground(band);
    for (int d = 0; d < common::stats::kStatusWindowDays; ++d) {
        const AttendanceMark mark = markOf(days[d]);
        QTableWidgetItem* item = setCell(grid, row, kFirstDayColumn + d, mark.text);
        switch (mark.colour) {
        case MarkColour::Band: item->setBackground(band); break;
        case MarkColour::Yellow: item->setBackground(kYellow); break;
        case MarkColour::Red:
            item->setBackground(kRed);
            item->setTextAlignment(kLeftBottom);
            break;
        }
    }
}

void paintRowRed(QTableWidget* grid, int row)
{
    for (int column = 1; column < kGridColumns; ++column)
        if (QTableWidgetItem* item = grid->item(row, column))
            item->setBackground(kRed);
}

} // namespace pupilroll
