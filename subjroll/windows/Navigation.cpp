/*
 * Keeps at most one pattern export window and one pattern editor window. Each function holds a
 * static QPointer that clears when its window is destroyed, and load() runs only when a new window
 * is made.
 */
#include "Navigation.h"
#include "PatternEditorWindow.h"
#include "PatternExportWindow.h"
#include <QPointer>

namespace subjroll {

namespace {

template <typename Window>
QWidget* showSingle(QPointer<Window>& open, SubjrollState& state)
{
    if (!open) {
        open = new Window(state);
        open->load();
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

} // namespace

QWidget* showPatternExport(SubjrollState& state)
{
    static QPointer<PatternExportWindow> open;
    return showSingle(open, state);
}

QWidget* showPatternEditor(SubjrollState& state)
{
    static QPointer<PatternEditorWindow> open;
    return showSingle(open, state);
}

} // namespace subjroll
