/*
 * Fixture for tests that drive the authentication screen. SetUp copies the base fixture's context
 * into a RollgateState aimed at kDate, period 1 and kSubject, and open() shows the screen from
 * that state. The helpers find controls by name, then click, type and read grid cells the way a
 * user would. TearDown closes every window before the state and the base fixture are cleared.
 */
#pragma once
#include "AuthFixture.h"
#include "routines/RollgateState.h"
#include "windows/AuthenticationWindow.h"
#include "windows/Navigation.h"
#include "WindowTesting.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// The authentication screen opened on the lesson KA, period 1, 26/06/15, as the intake list opens it.
class WindowTest : public AuthTest, protected windowtesting::OneWindowControls<> {
protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        // A skipped or failed base setup leaves ctx unusable, so the state is not filled from it.
        if (IsSkipped() || HasFatalFailure())
            return;
        state.context = ctx;
        state.currentLessonDate = kDate;
        // The period is set on the state's copy of the context, not on ctx itself.
        state.context.currentPeriod = 1;
        state.currentLessonSubject = kSubject;
    }
    void TearDown() override
    {
        // Windows are closed first, while the state and databases they work on still exist.
        windowtesting::closeAllWindows();
        state.context = common::AppContext();
        AuthTest::TearDown();
    }

    rollgate::AuthenticationWindow* open()
    {
        window = rollgate::showAuthenticationScreen(state);
        return window;
    }
    QWidget* windowUnderTest() override { return window; }
    QTableWidget* grid() { return control<QTableWidget>(QStringLiteral("MSFlexGrid1")); }
    QString cell(int row, int column) { return windowtesting::gridCell(grid(), row, column); }
    QStringList column(int columnIndex)
    {
        QStringList out;
        for (int row = 0; row < grid()->rowCount(); ++row)
            out << cell(row, columnIndex);
        return out;
    }
    void click(const QString& button, QWidget* parent = nullptr)
    {
        QTest::mouseClick(control<QPushButton>(button, parent), Qt::LeftButton);
    }
    void type(const QString& box, const QString& text, QWidget* parent = nullptr, Qt::Key key = Qt::Key_Return)
    {
        QLineEdit* edit = control<QLineEdit>(box, parent);
        edit->setText(text);
        // The key press, Return by default, runs the box's own key handling after the text is set.
        QTest::keyClick(edit, key);
    }
    void clickRow(int row)
    {
        QTableWidget* table = grid();
        // The cell rectangle is in viewport coordinates, so the click goes to the viewport at its
        // centre. The row must have an item in column 1.
        const QRect rect = table->visualItemRect(table->item(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // A top-level window of the program by its name, if it is open (not closing).
    QWidget* openWindow(const QString& name) { return windowtesting::openTopLevelWindow(name); }

    rollgate::RollgateState state;
    // A QPointer becomes null once the window is destroyed, so it never dangles after the screen
    // closes.
    QPointer<rollgate::AuthenticationWindow> window;
};
