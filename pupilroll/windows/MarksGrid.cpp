/*
 * Builds the marks grid that both windows use and fills it. makeMarksGrid sets up a read-only grid
 * with hidden headers. drawMarksHeader clears it and draws the two header rows, leaving the row
 * count at kFirstDataRow. The caller then sets the full row count, and MarksRows::fill writes each
 * data row. Day cells are copied from prepared cells cached per value and band. paintRowRed can
 * then recolour a filled row.
 */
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

// Widths are in twips and are converted for each grid by twipsToPixels.
constexpr int kDayWidth = 300;
constexpr int kCodeWidth = 1000;
constexpr int kNameWidth = 1400;

const Qt::Alignment kLeftBottom = Qt::AlignLeft | Qt::AlignBottom;
const Qt::Alignment kRightCenter = Qt::AlignRight | Qt::AlignVCenter;

// Places a read-only item straight into the grid. It is used for header cells.
QTableWidgetItem* setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Enabled only, so the item is neither selectable nor editable.
    item->setFlags(Qt::ItemIsEnabled);
    grid->setItem(row, column, item);
    return item;
}

// A data cell, filled before it joins the grid, so that the grid hears of it once.
QTableWidgetItem* makeCell(const QString& text, const QBrush& background)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(background);
    return item;
}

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
    // clearContents deletes the items, and the row count of 2 drops every old data row.
    grid->clearContents();
    grid->setRowCount(kFirstDataRow);
    // Column 0 gets the day width but no item.
    grid->setColumnWidth(0, platform::twipsToPixels(kDayWidth, grid));
    setCell(grid, 1, 1, codeCaption)->setTextAlignment(kLeftBottom);
    grid->setColumnWidth(1, platform::twipsToPixels(kCodeWidth, grid));
    setCell(grid, 1, 2, nameCaption)->setTextAlignment(kLeftBottom);
    grid->setColumnWidth(2, platform::twipsToPixels(kNameWidth, grid));
    const QStringList months = monthLabels(windowStart);
    const QStringList days = dayLabels(windowStart);
    for (int d = 0; d < days.size(); ++d) {
        const int column = kFirstDayColumn + d;
        // Row 0 gets a cell only above days that start a month.
        if (!months[d].isEmpty())
            setCell(grid, 0, column, months[d])->setTextAlignment(kRightCenter);
        setCell(grid, 1, column, days[d])->setTextAlignment(kRightCenter);
        grid->setColumnWidth(column, platform::twipsToPixels(kDayWidth, grid));
    }
}

// markOf decides the mark vocabulary: dayStatusMark for the list, judgementMark for the subject
// view. The brushes are built once here.
MarksRows::MarksRows(QTableWidget* grid, AttendanceMark (*markOf)(std::optional<int>))
    : m_grid(grid), m_markOf(markOf), m_white(kWhite), m_silver(kSilver), m_yellow(kYellow), m_red(kRed)
{
}

// Defined here, where QTableWidgetItem is complete, because the map's unique_ptr needs the full
// type to delete it.
MarksRows::~MarksRows() = default;

// With kFirstDataRow at 2, the first data row is white and the next is silver.
const QBrush& MarksRows::bandOf(int row) const { return row % 2 == 0 ? m_white : m_silver; }

const QTableWidgetItem& MarksRows::dayCell(std::optional<int> cell, int row)
{
    // The key is the value and the band. Example: value 2 on rows 4 and 6 shares one prepared
    // cell, and row 5 gets another. Yellow and red marks are still keyed by band, so two identical
    // prepared cells may exist for them.
    std::unique_ptr<QTableWidgetItem>& prepared = m_dayCells[{cell, row % 2 == 0}];
    if (!prepared) {
        const AttendanceMark mark = m_markOf(cell);
        switch (mark.colour) {
        // Only Band marks take the row's band colour. Yellow and red are fixed, and red is also
        // aligned left-bottom.
        case MarkColour::Band: prepared.reset(makeCell(mark.text, bandOf(row))); break;
        case MarkColour::Yellow: prepared.reset(makeCell(mark.text, m_yellow)); break;
        case MarkColour::Red:
            prepared.reset(makeCell(mark.text, m_red));
            prepared->setTextAlignment(kLeftBottom);
            break;
        }
    }
    // Prepared cells stay owned by the map and are never placed in the grid. They are freed with
    // this object.
    return *prepared;
}

void MarksRows::fill(int row, const QString& code, const QString& name, const common::stats::DayCells& days)
{
    // The code and name cells are built fresh for each row.
    m_grid->setItem(row, 1, makeCell(code, bandOf(row)));
    m_grid->setItem(row, 2, makeCell(name, bandOf(row)));
    for (int d = 0; d < common::stats::kStatusWindowDays; ++d)
        m_grid->setItem(row, kFirstDayColumn + d, new QTableWidgetItem(dayCell(days[d], row)));
}

void paintRowRed(QTableWidget* grid, int row)
{
    // Column 0 is skipped, and any column without an item is passed over.
    for (int column = 1; column < kGridColumns; ++column)
        if (QTableWidgetItem* item = grid->item(row, column))
            item->setBackground(kRed);
}

} // namespace pupilroll
