/*
 * Builds the cardprint window: two student-number fields with name labels beside them, plus print
 * and end buttons. Enter in either field looks the number up through LookUpFirstBox or
 * LookUpLastBox, writes back the returned box and name texts, and moves the focus where the
 * outcome says. The print button reads the students in the range and opens a print preview whose
 * paint requests draw them with PrintCards.
 */
#include "CardprintWindow.h"
#include "common/ProgramLog.h"
#include "common/StudentNumberRange.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "windows/CardLayout.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

namespace cardprint {

CardprintWindow::CardprintWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("cardprint"));
    setWindowTitle(QStringLiteral("cardprint"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* grid = new QGridLayout(this);
    auto* title = new QLabel(QStringLiteral("cardprint"), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    grid->addWidget(title, 0, 0, 1, 3);

    m_fgno = new QLineEdit(this);
    m_fgno->setObjectName(QStringLiteral("FGno"));
    m_fgname = new QLabel(this);
    m_fgname->setObjectName(QStringLiteral("FGname"));
    m_tgno = new QLineEdit(this);
    m_tgno->setObjectName(QStringLiteral("TGno"));
    m_tgname = new QLabel(this);
    m_tgname->setObjectName(QStringLiteral("TGname"));
    grid->addWidget(new QLabel(QStringLiteral("自　学生番号"), this), 1, 0);
    grid->addWidget(m_fgno, 1, 1);
    grid->addWidget(m_fgname, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("至　学生番号"), this), 2, 0);
    grid->addWidget(m_tgno, 2, 1);
    grid->addWidget(m_tgname, 2, 2);

    auto* print = new QPushButton(QStringLiteral("cardprint"), this);
    print->setObjectName(QStringLiteral("Command2"));
    auto* end = new QPushButton(QStringLiteral("終了"), this);
    end->setObjectName(QStringLiteral("Command3"));
    grid->addWidget(print, 3, 1);
    grid->addWidget(end, 3, 2);

    m_fgno->installEventFilter(this);
    m_tgno->installEventFilter(this);
    connect(print, &QPushButton::clicked, this, &CardprintWindow::showCards);
    common::ui::connectEndButton(end, this);
}

bool CardprintWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Enter in the two number fields is handled. Every other key and widget falls through
        // to QWidget.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == m_fgno || watched == m_tgno)) {
            watched == m_fgno ? enterFirst() : enterLast();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CardprintWindow::enterFirst()
{
    // The box text is replaced by the outcome's text, so the field shows what the lookup made of
    // the entry.
    const common::RangeBoxOutcome outcome = common::LookUpFirstBox(m_context.master, m_fgno->text());
    m_fgno->setText(outcome.boxText);
    m_fgname->setText(outcome.nameText);
    (outcome.focus == common::RangeBox::First ? m_fgno : m_tgno)->setFocus();
}

void CardprintWindow::enterLast()
{
    // The last-box lookup takes both texts because its outcome depends on the first number too.
    // Any message is shown before the boxes are rewritten.
    const common::RangeBoxOutcome outcome = common::LookUpLastBox(m_context.master, m_fgno->text(), m_tgno->text());
    if (!outcome.message.isEmpty())
        platform::showMessage(outcome.message);
    m_tgno->setText(outcome.boxText);
    m_tgname->setText(outcome.nameText);
    (outcome.focus == common::RangeBox::First ? m_fgno : m_tgno)->setFocus();
}

void CardprintWindow::showCards()
{
    std::vector<common::StudentEntry> students;
    try {
        // The range is read from the fields' current texts. A failure is reported and no preview
        // opens.
        students = common::StudentsInRange(m_context.master, m_fgno->text(), m_tgno->text());
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    // PrintCards scales twips by this printer's resolution, so the high-resolution mode only sets
    // the device units per twip.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("ActiveReport1"));
    preview.setWindowTitle(QStringLiteral("出席カード"));
    // The lambda holds students by reference. preview.exec() runs modally inside this function, so
    // the vector lives while the preview repaints, and each paint request prints every card again.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&students](QPrinter* target) { PrintCards(*target, students); });
    preview.exec();
}

CardprintWindow* startCardprint(common::AppContext& context)
{
    auto* window = new CardprintWindow(context);
    window->adjustSize();
    // When the start fails, nullptr comes back and the window is never shown.
    if (!common::ui::keepIfStarted(window, context, common::Needs::MasterOnly))
        return nullptr;
    window->show();
    return window;
}

} // namespace cardprint
