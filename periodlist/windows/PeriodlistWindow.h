#pragma once
#include "common/AppContext.h"
#include "routines/PeriodTimesEdit.h"
#include <QWidget>
#include <array>

class QLineEdit;

namespace periodlist {

// Form1: the start and end times of periods 1 to 6; "登録 " stores them.
class PeriodlistWindow : public QWidget {
    Q_OBJECT
public:
    explicit PeriodlistWindow(common::AppContext& context, QWidget* parent = nullptr);
    // Start-up: the stored times into the boxes.
    void load();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startEntered(int index);
    void endEntered(int index);
    void save();
    void showBoxes(const PeriodBoxes& boxes);

    common::AppContext& m_context;
    std::array<QLineEdit*, kPeriods> m_start{}; // JigenF
    std::array<QLineEdit*, kPeriods> m_end{};   // JigenT
};

// The program's start: the start-up frame, then the window with the stored times.
// Nothing comes back when the start failed (the user has been told why).
PeriodlistWindow* startPeriodlist(common::AppContext& context);

} // namespace periodlist
