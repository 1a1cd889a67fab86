#pragma once
#include "common/AppContext.h"
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace statsweep {

// 自動更新: the chosen last day of the window, the rebuild with its bar, the return to the launcher.
class RebuildWindow : public QWidget {
    Q_OBJECT
public:
    explicit RebuildWindow(common::AppContext& context, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void dateEntered();
    void rebuild();
    // After a completed rebuild: the connections closed, both databases compacted, the launcher started.
    void finish();
    void setRunning(bool running);

    common::AppContext& m_context;
    QLineEdit* m_date;
    QLineEdit* m_weekday;
    QPushButton* m_rebuild;
    QPushButton* m_end;
    QProgressBar* m_bar;
    bool m_running = false;
};

// The program's start: the start-up frame, then the window. Nothing comes back when the start failed
// (the user has been told why).
RebuildWindow* startStatsweep(common::AppContext& context);

} // namespace statsweep
