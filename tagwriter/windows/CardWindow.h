#pragma once
#include "common/AppContext.h"
#include "routines/CardIssuing.h"
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tagwriter {

// frmForm1 "カード登録": the card check and registration of one card, and the continuous issue of a range.
class CardWindow : public QWidget {
    Q_OBJECT
public:
    explicit CardWindow(common::AppContext& context, QWidget* parent = nullptr);

    CardIssuing& issuing() { return m_issuing; }
    // One tick of Timer1 (public so that a test can run the step the timer would run).
    void runIssueStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void perform(const std::function<Ending()>& routine, bool busy = true);
    void readScreen();
    void showScreen();

    CardIssuing m_issuing;
    QLineEdit* m_fgno = nullptr;
    QLabel* m_fgname = nullptr;
    QLineEdit* m_tgno = nullptr;
    QLabel* m_tgname = nullptr;
    QPushButton* m_command5 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QPushButton* m_command2 = nullptr;
    QLineEdit* m_gcno = nullptr;
    QLineEdit* m_gcuid = nullptr;
    QLineEdit* m_gno = nullptr;
    QLineEdit* m_gna = nullptr;
    QPushButton* m_command3 = nullptr;
    QTimer* m_timer1 = nullptr;
};

// The program's start: the start-up frame, then the window. Nothing comes back when the start failed.
CardWindow* startTagwriter(common::AppContext& context);

} // namespace tagwriter
