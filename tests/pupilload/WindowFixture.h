#pragma once
#include "PupilloadFixture.h"
#include "RecordingStarter.h"
#include "WindowTesting.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// The student master editor's window title, which its tests find it by.
inline const QString kEditor = QStringLiteral("学生マスター修正");

using windowtesting::control;

// pupilload's windows on the test databases: controls found by name, clicked and typed into.
class PupilloadWindowTest : public PupilloadTest {
protected:
    void TearDown() override
    {
        windowtesting::closeAllWindows();
        PupilloadTest::TearDown();
    }
    void click(QWidget* window, const QString& button)
    {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }
    QString text(QWidget* window, const QString& box) { return control<QLineEdit>(window, box)->text(); }
    QWidget* openWindow(const QString& name) { return windowtesting::openTopLevelWindow(name); }
    // Rows of a grid as "cell1|cell2|…" from column 1 on.
    static QStringList gridRows(QTableWidget* grid)
    {
        QStringList rows;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 1; column < grid->columnCount(); ++column)
                cells << windowtesting::gridCell(grid, row, column);
            rows << cells.join(u'|');
        }
        return rows;
    }
    static QStringList headings(QTableWidget* grid)
    {
        QStringList texts;
        for (int column = 0; column < grid->columnCount(); ++column)
            texts << (grid->horizontalHeaderItem(column) ? grid->horizontalHeaderItem(column)->text() : QString());
        return texts;
    }
    // Clicks a grid cell where it is drawn.
    static void clickCell(QTableWidget* grid, int row, int column)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    RecordingStarter starter;
};
