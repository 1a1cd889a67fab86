#pragma once
#include "routines/HandrollState.h"
#include <QDialog>

class QLabel;
class QLineEdit;

namespace handroll {

// 出席訂正: adds one student who is not registered for the subject to the manual lesson. Modeless; it
// takes the lesson from the state at OK, so a later press of the add button hands it a new one.
class AdditionDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdditionDialog(HandrollState& state, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter or Tab in the number field; true when a student was found and the focus may move on.
    bool numberEntered();
    void ok();

    HandrollState& m_state;
    QLineEdit* m_number = nullptr; // fgno
    QLabel* m_name = nullptr;      // fGname
};

} // namespace handroll
