/*
 * Builds the card window and drives CardIssuing from it. Each button, Enter key and Timer1 tick
 * goes through perform, which copies the controls into the shared CardScreen, runs one routine,
 * copies the screen back and acts on the returned Ending. Timer1 is single-shot, so the continuous
 * issue goes on only while each step asks for it again through screen.timer1. Closing stops the
 * timer and closes the reader link.
 */
#include "CardWindow.h"
#include "common/ui/StartupFrame.h"
#include "platform/ProgramStarter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tagwriter {

namespace {

// Timer1 waits one second between steps of the continuous issue.
constexpr int kTickMs = 1000;

// A read-only box with a grey base, for values the routines fill in.
QLineEdit* greyBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QColor(192, 192, 192));
    box->setPalette(palette);
    return box;
}

QLabel* label(QWidget* parent, const QString& text, const QString& name = {})
{
    auto* item = new QLabel(text, parent);
    if (!name.isEmpty())
        item->setObjectName(name);
    return item;
}

} // namespace

// m_issuing is given the context's master connection; the controls built below are owned by the
// window through their parent.
CardWindow::CardWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_issuing(context.master)
{
    setObjectName(QStringLiteral("frmForm1"));
    setWindowTitle(QStringLiteral("カード登録"));
    // Closing the window also deletes it, together with m_issuing.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* grid = new QGridLayout(this);
    QLabel* title = label(this, QStringLiteral("カード確認・登録"), QStringLiteral("Label8"));
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* end = new QPushButton(QStringLiteral("終了"), this);
    end->setObjectName(QStringLiteral("Command4"));
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(end, 0, 3);

    grid->addWidget(label(this, QStringLiteral("連続発行"), QStringLiteral("Label3")), 1, 0);
    m_fgno = new QLineEdit(this);
    m_fgno->setObjectName(QStringLiteral("FGno"));
    m_fgname = label(this, {}, QStringLiteral("FGname"));
    m_tgno = new QLineEdit(this);
    m_tgno->setObjectName(QStringLiteral("TGno"));
    m_tgname = label(this, {}, QStringLiteral("TGname"));
    grid->addWidget(label(this, QStringLiteral("自　学生番号")), 2, 0);
    grid->addWidget(m_fgno, 2, 1);
    grid->addWidget(m_fgname, 2, 2);
    grid->addWidget(label(this, QStringLiteral("至　学生番号")), 3, 0);
    grid->addWidget(m_tgno, 3, 1);
    grid->addWidget(m_tgname, 3, 2);
    // The first caption is kCaptionFirstStart, the same as CardScreen's default, so the first
    // readScreen sees no change.
    m_command5 = new QPushButton(kCaptionFirstStart, this);
    m_command5->setObjectName(QStringLiteral("Command5"));
    grid->addWidget(m_command5, 3, 3);
    m_text1 = greyBox(this, QStringLiteral("Text1"));
    QPalette status = m_text1->palette();
    status.setColor(QPalette::Text, Qt::red);
    m_text1->setPalette(status);
    grid->addWidget(m_text1, 4, 0, 1, 4);

    grid->addWidget(label(this, QStringLiteral("1枚単位発行"), QStringLiteral("Label5")), 5, 0);
    m_command2 = new QPushButton(QStringLiteral("カードチェック"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    grid->addWidget(m_command2, 5, 3);
    m_gcno = greyBox(this, QStringLiteral("Gcno"));
    m_gcuid = greyBox(this, QStringLiteral("Gcuid"));
    grid->addWidget(label(this, QStringLiteral("学籍番号")), 6, 0);
    grid->addWidget(m_gcno, 6, 1);
    grid->addWidget(label(this, QStringLiteral("ＵＩＤ")), 6, 2);
    grid->addWidget(m_gcuid, 6, 3);
    grid->addWidget(label(this, QStringLiteral("登録する学生の学籍番号を入力してください"), QStringLiteral("Label9")), 7, 0,
                    1, 4);
    m_gno = new QLineEdit(this);
    m_gno->setObjectName(QStringLiteral("Gno"));
    m_gna = new QLineEdit(this);
    m_gna->setObjectName(QStringLiteral("Gna"));
    grid->addWidget(label(this, QStringLiteral("学籍番号")), 8, 0);
    grid->addWidget(m_gno, 8, 1);
    grid->addWidget(label(this, QStringLiteral("氏名 ")), 8, 2);
    grid->addWidget(m_gna, 8, 3);
    m_command3 = new QPushButton(QStringLiteral("カード登録"), this);
    m_command3->setObjectName(QStringLiteral("Command3"));
    grid->addWidget(m_command3, 9, 3);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(kTickMs);
    m_timer1->setSingleShot(true); // each step sets it going again when the run goes on

    // Enter in these three boxes is caught by eventFilter instead of reaching the box.
    for (QLineEdit* box : {m_gno, m_fgno, m_tgno})
        box->installEventFilter(this);
    common::ui::connectEndButton(end, this);
    // Each button runs its routine through perform with the wait cursor shown.
    connect(m_command2, &QPushButton::clicked, this, [this] { perform([this] { return m_issuing.checkCard(); }); });
    connect(m_command3, &QPushButton::clicked, this, [this] { perform([this] { return m_issuing.registerCard(); }); });
    connect(m_command5, &QPushButton::clicked, this, [this] { perform([this] { return m_issuing.pressCommand5(); }); });
    connect(m_timer1, &QTimer::timeout, this, &CardWindow::runIssueStep);
}

void CardWindow::runIssueStep()
{
    perform([this] { return m_issuing.runIssueStep(); });
}

// focus is reset each time, so a routine moves the focus only when it sets one; timer1 records
// whether a tick is still pending.
void CardWindow::readScreen()
{
    CardScreen& screen = m_issuing.screen;
    screen.gcno = m_gcno->text();
    screen.gcuid = m_gcuid->text();
    screen.gno = m_gno->text();
    screen.gna = m_gna->text();
    screen.fgno = m_fgno->text();
    screen.fgname = m_fgname->text();
    screen.tgno = m_tgno->text();
    screen.tgname = m_tgname->text();
    screen.text1 = m_text1->text();
    screen.command5 = m_command5->text();
    screen.timer1 = m_timer1->isActive();
    screen.focus = Control::Unchanged;
}

void CardWindow::showScreen()
{
    const CardScreen& screen = m_issuing.screen;
    m_gcno->setText(screen.gcno);
    m_gcuid->setText(screen.gcuid);
    m_gno->setText(screen.gno);
    m_gna->setText(screen.gna);
    m_fgno->setText(screen.fgno);
    m_fgname->setText(screen.fgname);
    m_tgno->setText(screen.tgno);
    m_tgname->setText(screen.tgname);
    m_text1->setText(screen.text1);
    m_command5->setText(screen.command5);
    // start() also restarts a running timer, so the next step comes a full second after this one.
    if (screen.timer1)
        m_timer1->start();
    else
        m_timer1->stop();
    switch (screen.focus) {
    case Control::Command2:
        m_command2->setFocus();
        break;
    case Control::Command3:
        m_command3->setFocus();
        break;
    case Control::Gno:
        m_gno->setFocus();
        break;
    case Control::FGno:
        m_fgno->setFocus();
        break;
    case Control::TGno:
        m_tgno->setFocus();
        break;
    case Control::Unchanged:
        break;
    }
}

// The order matters: the screen is shown before the window closes, so a message the routine left
// reaches the box, and the launcher is started before close. Ending::Close also closes here,
// without the launcher.
void CardWindow::perform(const std::function<Ending()>& routine, bool busy)
{
    readScreen();
    // busy is false only for the Enter routines, which skip the wait cursor.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // A routine may set screen.timer1 back to true; runIssueStep clears it first and sets it again
    // only to continue.
    const Ending ending = routine();
    if (busy)
        QApplication::restoreOverrideCursor();
    showScreen();
    if (ending == Ending::CloseToLauncher)
        platform::startProgram(common::ui::kLauncherProgram);
    if (ending != Ending::Stay)
        close();
}

bool CardWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes Enter in the three boxes; any other watched object or key falls
        // through to QWidget.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_gno)
                perform([this] { m_issuing.enterGno(); return Ending::Stay; }, false);
            else if (watched == m_fgno)
                perform([this] { m_issuing.enterFGno(); return Ending::Stay; }, false);
            else if (watched == m_tgno)
                perform([this] { m_issuing.enterTGno(); return Ending::Stay; }, false);
            else
                return QWidget::eventFilter(watched, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CardWindow::closeEvent(QCloseEvent* event)
{
    // The timer is stopped before the link is closed, so no further step starts after closeReader.
    m_timer1->stop();
    m_issuing.closeReader();
    event->accept();
}

CardWindow* startTagwriter(common::AppContext& context)
{
    auto* window = new CardWindow(context);
    // The size is fixed from the layout before keepIfStarted and show.
    window->adjustSize();
    // When keepIfStarted refuses, nothing comes back and the window is not shown.
    if (!common::ui::keepIfStarted(window, context, common::Needs::MasterOnly))
        return nullptr;
    window->show();
    return window;
}

} // namespace tagwriter
