#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rollgate {
struct RollgateState;

// The window データ取込: imports the file chosen on the intake screen for one subject and period.
class ChosenFileImportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChosenFileImportWindow(RollgateState& state, QWidget* parent = nullptr);

    // Fills the date and the subject picker.
    void load();

private:
    void onImport();
    void backToIntake();

    RollgateState& m_state;
    QLabel* m_date = nullptr;        // fymd
    QComboBox* m_subject = nullptr;  // fkamoku
    QLineEdit* m_period = nullptr;   // fjigen
    QPushButton* m_import = nullptr; // Command1
    QPushButton* m_end = nullptr;    // bt_end
};

} // namespace rollgate
