/*
 * Fixture that builds ManualEntryWindow on the HandrollTest databases and gives tests short ways
 * to find its controls, drive them with real key and mouse events, and read grid text and colours
 * back. SetUp copies the fixture's context into the HandrollState the window is built on, and
 * TearDown closes every window before clearing that context. Controls are found by object name
 * through OneWindowControls, starting from windowUnderTest().
 */
#pragma once
#include "HandrollFixture.h"
#include "RecordingStarter.h"
#include "WindowTesting.h"
#include "windows/ManualEntryWindow.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// The manual entry window started on the test databases, as handroll's main() starts it.
class HandrollWindowTest : public HandrollTest, protected windowtesting::OneWindowControls<> {
protected:
    void SetUp() override
    {
        HandrollTest::SetUp();
        // If the base setup skipped or failed, ctx is not ready and is not copied.
        if (IsSkipped() || HasFatalFailure())
            return;
        state.context = ctx;
    }
    void TearDown() override
    {
        // Windows are closed before the context is reset so none is left using it.
        windowtesting::closeAllWindows();
        state.context = common::AppContext();
        HandrollTest::TearDown();
    }

    handroll::ManualEntryWindow* open()
    {
        // window is a QPointer, so it becomes null once the window is destroyed.
        window = new handroll::ManualEntryWindow(state);
        window->start();
        window->show();
        activate();
        return window;
    }
    // The window becomes active again (after a dialog or the photo window, for instance).
    void activate()
    {
        // The activation event is sent directly instead of waiting for the windowing system to
        // activate the window.
        QEvent event(QEvent::WindowActivate);
        QApplication::sendEvent(window, &event);
    }
    QWidget* windowUnderTest() override { return window; }
    QComboBox* subject() { return control<QComboBox>(QStringLiteral("fkamoku")); }
    QLineEdit* box(const QString& name, QWidget* parent = nullptr) { return control<QLineEdit>(name, parent); }
    QTableWidget* grid() { return control<QTableWidget>(QStringLiteral("MSFlexGrid1")); }
    QString cell(int row, int column) { return windowtesting::gridCell(grid(), row, column); }
    // Every listed row: columns 1 to 7 joined by "|".
    QStringList listed()
    {
        QStringList out;
        for (int row = 0; row < grid()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 1; column <= 7; ++column)
                cells << cell(row, column);
            out << cells.join('|');
        }
        return out;
    }
    // The control that holds the window's focus (the picker for its own text box).
    QString focused(QWidget* in = nullptr)
    {
        QWidget* widget = (in ? in : window.data())->focusWidget();
        // A widget with no object name, such as the picker's own text box, is reported by its
        // parent's name.
        if (widget && widget->objectName().isEmpty() && widget->parentWidget())
            widget = widget->parentWidget();
        return widget ? widget->objectName() : QString();
    }
    QColor background(int row, int column) { return grid()->item(row, column)->background().color(); }

    void pickSubject(const QString& item)
    {
        const int index = subject()->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so it
        // is emitted by hand to run the window's subject handling.
        subject()->setCurrentIndex(index);
        emit subject()->activated(index);
    }
    void type(const QString& name, const QString& text, QWidget* parent = nullptr, Qt::Key key = Qt::Key_Return)
    {
        QLineEdit* edit = box(name, parent);
        edit->setText(text);
        // The default key is Return, so the box's Enter handling runs after the text is set.
        QTest::keyClick(edit, key);
    }
    void click(const QString& button, QWidget* parent = nullptr)
    {
        QTest::mouseClick(control<QPushButton>(button, parent), Qt::LeftButton);
    }
    void clickCell(int row, int column)
    {
        QTableWidget* table = grid();
        // The click goes to the viewport at the item's centre, where the table receives mouse
        // events.
        const QRect rect = table->visualItemRect(table->item(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // KA, period 2, today: seeded through the window.
    void seedThroughWindow()
    {
        pickSubject(QStringLiteral("KA-国語"));
        type(QStringLiteral("fjigen"), QStringLiteral("2"));
    }
    QStringList workRows()
    {
        return rows(ctx.attendance, QStringLiteral("SELECT SGno, Sdate, Sjigen, Skamoku, Shantei, ShanteiN "
                                                   "FROM 出席データ手動 ORDER BY SGno"));
    }

    handroll::HandrollState state;
    QPointer<handroll::ManualEntryWindow> window;
    RecordingStarter starter;
};
