#pragma once
#include "routines/DayrollState.h"
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dayroll {

// 出席訂正: corrects or deletes one authenticated row of a lesson, or adds a card to it; the judgement
// comes from the entry and exit times, or from the picker for a lesson without times. Modeless; every
// button that ends it closes it. The lesson, the card and the mode are taken when it opens, so what it
// shows, what OK stores and what 削除 withdraws and deletes all belong to that one opening.
class AttendanceCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit AttendanceCorrectionDialog(const DayrollState& state, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fill();
    void numberEntered();
    void periodEntered();
    void timeEntered(QLineEdit* box, QLineEdit* next);
    void store();
    void storeByHand();
    void storeFromTimes();
    void deleteRow();
    // 追加: a number typed and known to 学生マスター; otherwise the reason is shown and the focus goes to it.
    bool cardCanBeAdded();
    QString cardNo() const;

    const DayrollState& m_state;
    const CorrectionRequest m_request;

    QLineEdit* m_cardNo = nullptr;    // fgno
    QLabel* m_name = nullptr;         // fgname
    QLabel* m_date = nullptr;         // fymd
    QLineEdit* m_period = nullptr;    // fjigen
    QLineEdit* m_entry = nullptr;     // fstime
    QLineEdit* m_exit = nullptr;      // fetime
    QComboBox* m_judgement = nullptr; // fhantein
    QPushButton* m_delete = nullptr;  // Command1
};

} // namespace dayroll
