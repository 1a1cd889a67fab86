#pragma once
#include "routines/AttendanceMarks.h"
#include "common/stats/StatisticsRows.h"
#include <QBrush>
#include <QDate>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

// The grid both pupilroll windows show: column 0 empty, column 1 a code, column 2 a name, columns 3..33 the
// 31 days; grid rows 0 and 1 are the header (months above the 1st, then the days), data from row 2 on.
namespace pupilroll {

constexpr int kFirstDataRow = 2;
constexpr int kFirstDayColumn = 3;
constexpr int kGridColumns = 34;

QTableWidget* makeMarksGrid(QWidget* parent);
// Clears the grid and draws the two header rows with the captions of columns 1 and 2.
void drawMarksHeader(QTableWidget* grid, const QDate& windowStart, const QString& codeCaption,
                     const QString& nameCaption);
// Fills the data rows of one grid. The day cells of one mark on one band are copies of one prepared cell,
// which share its text and colours, so that thousands of rows fill without building each cell anew.
class MarksRows {
public:
    MarksRows(QTableWidget* grid, AttendanceMark (*markOf)(std::optional<int>));
    ~MarksRows();
    MarksRows(const MarksRows&) = delete;
    MarksRows& operator=(const MarksRows&) = delete;

    // Fills data row `row`: banding over columns 1..33, then the marks of the days with their colours.
    void fill(int row, const QString& code, const QString& name, const common::stats::DayCells& days);

private:
    const QTableWidgetItem& dayCell(std::optional<int> cell, int row);
    const QBrush& bandOf(int row) const;

    QTableWidget* m_grid;
    AttendanceMark (*m_markOf)(std::optional<int>);
    const QBrush m_white;
    const QBrush m_silver;
    const QBrush m_yellow;
    const QBrush m_red;
    // Prepared day cells by the cell's value and the row's band (even rows white, odd rows silver).
    std::map<std::pair<std::optional<int>, bool>, std::unique_ptr<QTableWidgetItem>> m_dayCells;
};
// Paints columns 1..33 of a row red, keeping their texts.
void paintRowRed(QTableWidget* grid, int row);

} // namespace pupilroll
