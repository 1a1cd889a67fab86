#pragma once
#include "routines/AttendanceMarks.h"
#include "common/stats/StatisticsRows.h"
#include <QDate>
#include <QString>

class QTableWidget;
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
// Fills data row `row`: banding over columns 1..33, then the marks of the days with their colours.
void fillMarksRow(QTableWidget* grid, int row, const QString& code, const QString& name,
                  const common::stats::DayCells& days, AttendanceMark (*markOf)(std::optional<int>));
// Paints columns 1..33 of a row red, keeping their texts.
void paintRowRed(QTableWidget* grid, int row);

} // namespace pupilroll
