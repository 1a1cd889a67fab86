#include "QtTurnWait.h"
#include "Database.h"

#include <QApplication>
#include <QCursor>

namespace platform {

namespace {

class BusyCursorWait : public TurnWait {
public:
    void waiting(int) override
    {
        if (!m_shown) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            m_shown = true;
        }
        // The window paints, but takes no command before the unit it started has ended.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void waitOver() override
    {
        if (m_shown)
            QApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = false;
};

BusyCursorWait g_busyCursor;

} // namespace

void useBusyCursorForTurns() { setTurnWait(&g_busyCursor); }

} // namespace platform
