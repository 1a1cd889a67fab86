#pragma once
#include "routines/AuthenticationScreen.h"
#include "routines/LessonAuthentication.h"
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace rollgate {
struct RollgateState;
class CorrectionDialog;

// 出席認証: one lesson's raw touches, reviewed, re-judged, corrected and authenticated.
//
// The lesson listed when the window opens stays the lesson it works on: the raw rows that are listed,
// corrected, re-judged, deleted and authenticated are always those of that date, period and subject.
// The period and subject boxes only name the lesson under which the rows are authenticated.
class AuthenticationWindow : public QWidget {
    Q_OBJECT
public:
    explicit AuthenticationWindow(RollgateState& state, QWidget* parent = nullptr);

    // The lesson whose raw rows this window handles.
    const LessonKey& listedLesson() const { return m_listed; }
    bool isAuthenticating() const { return m_busy; }
    // Lists the lesson's rows again in the current order (as after the correction dialog closes).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void initTouchGrid();
    void showLessonTouches();
    void loadSubjectMasterList();

    void orderByCardNo();
    void orderByEntryTime();
    void addTouch();
    void rowClicked(int row);
    void changeLateStart();
    void deleteAllTouches();
    void authenticate();
    void finish();
    void limitEntered();
    void periodEntered();
    void subjectCodeEntered();
    void subjectPicked(int index);

    void openCorrectionDialog();
    void setBusy(bool busy);
    void backToIntake();

    RollgateState& m_state;
    LessonKey m_listed;
    TouchOrder m_order = TouchOrder::ByEntryTime;
    bool m_busy = false;
    QPointer<CorrectionDialog> m_dialog;

    QLineEdit* m_date = nullptr;        // fymd
    QLineEdit* m_period = nullptr;      // fjigen
    QLineEdit* m_subjectCode = nullptr; // fkamokucd
    QComboBox* m_subject = nullptr;     // fkamoku
    QLineEdit* m_count = nullptr;       // fninsu
    QLineEdit* m_lateStart = nullptr;   // fchikoku
    QLineEdit* m_limit = nullptr;       // fchikokugndo
    QTableWidget* m_grid = nullptr;     // MSFlexGrid1
    QProgressBar* m_progress = nullptr; // PB1
};

} // namespace rollgate
