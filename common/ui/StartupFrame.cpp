#include "StartupFrame.h"
#include "common/ProgramLog.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/ProgramStarter.h"
#include "platform/WindowPlacement.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace common::ui {

namespace {

// Watches a window for the close that comes from its frame (the window system's, which Qt marks
// spontaneous) and turns it into a press of the end button.
class FrameCloseAsEndButton : public QObject {
public:
    FrameCloseAsEndButton(QWidget* window, QAbstractButton* button) : QObject(window), m_button(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !event->spontaneous())
            return false;
        event->ignore();
        // Pressed once the refused close is over: the window cannot be closed again from inside its own close.
        if (m_button)
            QMetaObject::invokeMethod(m_button, &QAbstractButton::click, Qt::QueuedConnection);
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

bool runStartupFrame(QWidget* window, AppContext& context, Needs needs, bool center, OnStartFailure onFailure)
{
    if (center && window)
        platform::CenterForm(window);
    try {
        openProgramDatabases(context, needs);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        // Rather than leave the user with no window at all.
        if (onFailure == OnStartFailure::BackToLauncher)
            platform::startProgram(kLauncherProgram);
        return false;
    }
    return true;
}

void endToLauncher(QWidget* window)
{
    // The window closes whether or not the launcher could be started; startProgram has said why not.
    platform::startProgram(kLauncherProgram);
    window->close();
}

void connectEndButton(QAbstractButton* button, QWidget* window)
{
    QObject::connect(button, &QAbstractButton::clicked, window, [window] { endToLauncher(window); });
    closeByFrameAsEndButton(window, button);
}

void closeByFrameAsEndButton(QWidget* window, QAbstractButton* button)
{
    window->installEventFilter(new FrameCloseAsEndButton(window, button));
}

} // namespace common::ui
