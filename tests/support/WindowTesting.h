#pragma once
#include <QApplication>
#include <QCloseEvent>
#include <QSpontaneKeyEvent>
#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>

// Helpers for window tests: controls and top-level windows by name, and the windows closed after a test.
namespace windowtesting {

// A control of `window` by its objectName and type; a missing window or control fails the test and gives nullptr.
template <typename T = QWidget>
T* control(QWidget* window, const QString& name)
{
    T* found = window ? window->findChild<T*>(name) : nullptr;
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Mixed into a fixture that drives one window: control<T>(name) finds a control of that window, and
// control<T>(name, other) one of another window (a dialog it opened); a bare control(name) gives a Bare.
template <typename Bare = QWidget>
class OneWindowControls {
protected:
    virtual ~OneWindowControls() = default;
    virtual QWidget* windowUnderTest() = 0;

    template <typename T = Bare>
    T* control(const QString& name, QWidget* other = nullptr)
    {
        return windowtesting::control<T>(other ? other : windowUnderTest(), name);
    }
};

// A top-level window by its objectName, if it is open (windows being deleted do not count).
inline QWidget* openTopLevelWindow(const QString& name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// The close the window system sends when the user closes a window by its frame, and what follows it.
inline void closeByFrame(QWidget* window)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    // As QTest does: sendEvent would take the mark off.
    QApplication::instance()->notify(window, &event);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void closeAllWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QString gridCell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace windowtesting
