#pragma once
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace rollgate {
struct RollgateState;
class ReaderFileService;

// rollgate's start-up window 出席データ取込: reader intake, chosen-file check and the list of imported lessons.
class IntakeWindow : public QWidget {
    Q_OBJECT
public:
    explicit IntakeWindow(RollgateState& state, QWidget* parent = nullptr);
    ~IntakeWindow() override;

    // Start-up steps after the window is shown: settings, period times, the list.
    void load();
    // The readers are reached through this service (tests point it at their own server).
    void setReaderService(std::unique_ptr<ReaderFileService> service);
    bool isBusy() const { return m_busy; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void initLessonListGrid();
    void refreshLessons();
    void onLessonClicked(int row);
    void onMachineNumberEntered();
    void onReaderIntake();
    void onBrowse();
    void onChosenFileIntake();
    void setCommandsEnabled(bool enabled);

    RollgateState& m_state;
    std::unique_ptr<ReaderFileService> m_readers;
    bool m_busy = false;
    // The list is refreshed on every activation, and closing a message box activates the window again:
    // a failing refresh is told once, not again until a refresh has succeeded.
    bool m_listFailureTold = false;
    QString m_lastChosenFile;

    QLineEdit* m_machine = nullptr;   // fip
    QLabel* m_status = nullptr;       // Label1
    QLineEdit* m_file = nullptr;      // Text1
    QPushButton* m_readerIntake = nullptr; // Command1
    QPushButton* m_fileIntake = nullptr;   // Command2
    QPushButton* m_browse = nullptr;       // Command3
    QPushButton* m_end = nullptr;          // bt_end
    QTableWidget* m_grid = nullptr;        // MSFlexGrid1
};

} // namespace rollgate
