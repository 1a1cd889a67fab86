#pragma once
#include "routines/TouchCorrection.h"
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rollgate {
struct RollgateState;

// 出席訂正: corrects, adds or deletes one raw row of the lesson under review. Modeless; every button
// that ends it closes it. What it shows and what 削除 deletes come from the same opening: the values
// handed over are taken when it is made, so a later opening cannot change the row it acts on.
class CorrectionDialog : public QDialog {
    Q_OBJECT
public:
    CorrectionDialog(RollgateState& state, const common::LessonKey& lesson, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fill();
    void lookUpNumber();
    void record();
    void deleteRow();

    RollgateState& m_state;
    common::LessonKey m_lesson;
    bool m_addMode = false;
    bool m_timeless = false;
    QString m_openedCardNo;

    QLabel* m_date = nullptr;         // fymd
    QLineEdit* m_subject = nullptr;   // fkamoku
    QLineEdit* m_cardNo = nullptr;    // fgno
    QLabel* m_name = nullptr;         // fgname
    QLineEdit* m_entry = nullptr;     // fstime
    QLineEdit* m_exit = nullptr;      // fetime
    QComboBox* m_judgement = nullptr; // fhantein
    QPushButton* m_delete = nullptr;  // Command1
};

} // namespace rollgate
