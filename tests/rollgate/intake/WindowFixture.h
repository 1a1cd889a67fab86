/*
 * Test fixture for rollgate's windows on the intake test databases. Helpers find controls by
 * object name through windowtesting, click buttons, type text and press Return, flatten grids into
 * text rows, and insert attendance rows straight into 出席データ. TearDown closes every window before
 * the base fixture tears down.
 */
#pragma once
#include "IntakeFixture.h"
#include "RecordingStarter.h"
#include "windows/Navigation.h"
#include "WindowTesting.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using windowtesting::control;

// rollgate's windows on the test databases: controls found by name, clicked and typed into.
class IntakeWindowTest : public IntakeTest {
protected:
    void TearDown() override
    {
        // Windows are closed first, so none is still open while IntakeTest::TearDown runs.
        windowtesting::closeAllWindows();
        IntakeTest::TearDown();
    }

    void click(QWidget* window, const QString& button)
    {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }
    void typeEnter(QWidget* window, const QString& box, const QString& text)
    {
        QLineEdit* edit = control<QLineEdit>(window, box);
        edit->setText(text);
        // Return is sent after setText, so a box that acts on Enter handles the whole text at
        // once.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static QString cell(QTableWidget* grid, int row, int column) { return windowtesting::gridCell(grid, row, column); }
    static QStringList gridRows(QTableWidget* grid)
    {
        QStringList rows;
        // Column 0 is skipped; each row becomes its other cells joined by '|'. For example, cells
        // "x", "a", "b" give "a|b".
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 1; column < grid->columnCount(); ++column)
                cells << cell(grid, row, column);
            rows << cells.join(u'|');
        }
        return rows;
    }
    // A top-level window of the program by its name, if it is open (not closing).
    QWidget* openWindow(const QString& name) { return windowtesting::openTopLevelWindow(name); }
    void addRaw(const QString& card, const QString& date, int period, const QString& subject)
    {
        // Bypasses intake entirely: the time is fixed at 08:45:00, Shantei at 1 and ShanteiN at an
        // empty string, and the date is stored exactly as passed.
        sql(ctx.attendance, QStringLiteral("INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Shantei, ShanteiN) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {card, date, period, subject, QStringLiteral("08:45:00"), 1, QString("")});
    }

    RecordingStarter starter;
};
