/*
 * Window helpers for the forms: centring a window on its screen, converting twips to pixels,
 * moving focus on Enter and striping table rows. CenterForm takes its position from
 * centeredOffset; EnterMovesFocus is an event filter that install attaches to a window's line
 * edits and combo boxes.
 */
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>

namespace platform {

// Screen 1920 and window 801 give 559; window 2001 gives -40.
int centeredOffset(int screenExtent, int windowExtent)
{
    // Whole-number halving toward zero, so a window larger than the screen gets a negative position.
    return (screenExtent - windowExtent) / 2;
}

void CenterForm(QWidget* window)
{
    // The window's own screen is preferred; with no screen at all the window stays where it is.
    // The frame size includes title bar and borders.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + centeredOffset(area.width(), size.width()),
                 area.y() + centeredOffset(area.height(), size.height()));
}

int twipsToPixels(int twips, const QWidget* widget)
{
    double dpi = 96.0;
    if (widget && widget->screen())
        dpi = widget->screen()->logicalDotsPerInch();
    else if (QGuiApplication::primaryScreen())
        dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    // Adding 0.5 before truncating rounds to the nearest pixel: 100 twips at 96 dpi give 6.67, so
    // 7.
    return static_cast<int>(twips * dpi / 1440.0 + 0.5);
}

void EnterMovesFocus::install(QWidget* window)
{
    // The filter is a child of the window and is deleted with it; only controls existing at this
    // call get it.
    auto* filter = new EnterMovesFocus(window);
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child))
            child->installEventFilter(filter);
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                for (QWidget* next = widget->nextInFocusChain(); next && next != widget;
                     next = next->nextInFocusChain()) {
                    // Skips disabled, hidden and click-only controls; the loop ends if the chain
                    // comes back round to the sender.
                    if (next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus)) {
                        next->setFocus(Qt::TabFocusReason);
                        break;
                    }
                }
                return false; // the control still sees Enter, for handlers that act on it
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void paintAlternateRows(QTableWidget* grid)
{
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QColor colour = row % 2 == 0 ? QColor(Qt::white) : QColor(192, 192, 192);
        for (int column = 0; column < grid->columnCount(); ++column) {
            QTableWidgetItem* item = grid->item(row, column);
            if (!item) {
                // Empty cells get an item so their background can be painted; row 0 is white.
                item = new QTableWidgetItem;
                grid->setItem(row, column, item);
            }
            item->setBackground(colour);
        }
    }
}

} // namespace platform
