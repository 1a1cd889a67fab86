#pragma once
#include <QApplication>
#include <QCloseEvent>
#include <QSpontaneKeyEvent>
#include <QTableWidget>
#include <QWidget>

// Helpers for window tests: the program's top-level windows by name, and the windows closed after a test.
namespace windowtesting {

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
