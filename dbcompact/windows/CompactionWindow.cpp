/*
 * Shows a titled window with two buttons: 最適化 compacts the master and attendance databases named
 * by the context's connection strings, and 終了 ends through connectEndButton. While compacting, the
 * window is disabled and shows a wait cursor. Both are undone before any outcome is told, and
 * after a successful compaction a message is shown and endToLauncher is called.
 */
#include "CompactionWindow.h"
#include "common/ProgramLog.h"
#include "common/DatabaseCompaction.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dbcompact {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeScaledTitle;

// The window deletes itself when closed; startDbcompact sizes it to these controls.
CompactionWindow::CompactionWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("dbcompact"));
    setWindowTitle(QStringLiteral("dbcompact"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = makeScaledTitle(QStringLiteral("Label1"), QStringLiteral("dbcompact"), this, 3, 2);
    auto* compact = makeButton(QStringLiteral("bt_koshin"), QStringLiteral("最適化 "), this);
    auto* end = makeButton(QStringLiteral("bt_end"), QStringLiteral("終了"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(compact);
    buttons->addWidget(end);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(buttons);

    connect(compact, &QPushButton::clicked, this, &CompactionWindow::compact);
    common::ui::connectEndButton(end, this);
}

// Runs synchronously in the event thread, so the window stays as it is until CompactDatabases
// returns or throws.
void CompactionWindow::compact()
{
    // The window takes no input until the compaction has finished.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    try {
        common::CompactDatabases(m_context.masterConnectionString, m_context.attendanceConnectionString);
        done = true;
    } catch (const platform::Failure& failure) {
        // The cursor and the enabled state are restored before the failure is reported, so the
        // window can be used again once the message is closed.
        QApplication::restoreOverrideCursor();
        setEnabled(true);
        common::reportFailure(failure.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (done) {
        platform::showMessage(QStringLiteral("終了しました "));
        common::ui::endToLauncher(this);
    }
}

CompactionWindow* startDbcompact(common::AppContext& context)
{
    auto* window = new CompactionWindow(context);
    // The window is sized to its controls before keepIfStarted receives it.
    window->adjustSize();
    // The connection files are read; no database is opened, so none is held while compacting.
    if (!common::ui::keepIfStarted(window, context, common::Needs::None))
        return nullptr;
    window->show();
    return window;
}

} // namespace dbcompact
