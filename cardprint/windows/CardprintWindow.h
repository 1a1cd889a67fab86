#pragma once
#include "common/AppContext.h"
#include <QWidget>

class QLabel;
class QLineEdit;

namespace cardprint {

// The window cardprint: a range of student numbers, then their cards in a print preview.
class CardprintWindow : public QWidget {
    Q_OBJECT
public:
    explicit CardprintWindow(common::AppContext& context, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterFirst();
    void enterLast();
    void showCards();

    common::AppContext& m_context;
    QLineEdit* m_fgno = nullptr;
    QLabel* m_fgname = nullptr;
    QLineEdit* m_tgno = nullptr;
    QLabel* m_tgname = nullptr;
};

// The program's start: the start-up frame, then the window. Nothing comes back when the start failed.
CardprintWindow* startCardprint(common::AppContext& context);

} // namespace cardprint
