/*
 * Lets the user choose the last day of the 31-day window, runs the statistics rebuild with a
 * progress bar, and after a completed run closes both connections, compacts both databases and
 * returns to the launcher. rebuild reads the date box once, calls setRunning to lock the controls
 * (closeEvent also checks this flag), and hands RebuildStatistics a BarProgress over m_bar. A
 * Failure thrown during the run becomes the outcome's message. finish is reached only when the
 * outcome is completed.
 */
#include "RebuildWindow.h"
#include "common/ProgramLog.h"
#include "routines/RebuildDate.h"
#include "routines/StatisticsRebuild.h"
#include "common/DatabaseCompaction.h"
#include "common/ProgramDatabases.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace statsweep {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;
using common::ui::makeScaledTitle;
using common::ui::named;

namespace {

const QString kNoDateMessage = QStringLiteral("更新日を入力してください");
const QString kFinishedMessage = QStringLiteral("終了しました ");

// Adapts RebuildProgress to the window's bar. It holds the bar without owning it, since the bar is
// a child of the window, and it lives on the stack for a single rebuild call.
class BarProgress : public RebuildProgress {
public:
    explicit BarProgress(QProgressBar* bar) : m_bar(bar) {}
    void setValue(int value) override
    {
        // The bar is hidden until the first value arrives, and it stays visible after the run
        // ends.
        m_bar->setVisible(true);
        m_bar->setValue(value);
    }
    // The window's controls are disabled and it refuses to close meanwhile: only painting gets through.
    void yieldToEvents() override { QCoreApplication::processEvents(); }

private:
    QProgressBar* m_bar;
};

} // namespace

RebuildWindow::RebuildWindow(common::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_date(makeLineEdit(QStringLiteral("Gymd"), this)),
      m_weekday(makeLineEdit(QStringLiteral("Gyoubi"), this)),
      m_rebuild(makeButton(QStringLiteral("bt_koshin"), QStringLiteral("更新"), this)),
      m_end(makeButton(QStringLiteral("bt_end"), QStringLiteral("終了"), this)),
      m_bar(named(new QProgressBar(this), QStringLiteral("PB1")))
{
    setObjectName(QStringLiteral("自動更新"));
    setWindowTitle(QStringLiteral("自動更新"));
    // The window deletes itself on close, so no pointer to it may be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = makeScaledTitle(QStringLiteral("Label1"), QStringLiteral("自動更新 "), this, 3, 2);
    auto* weekdayCaption = makeLabel(QStringLiteral("Label2"), QStringLiteral("曜日"), this);
    m_weekday->setReadOnly(true);
    m_weekday->setMaximumWidth(40);
    // The bar's range is the rebuild's own kProgressMaximum, so a reported value equal to that
    // constant fills it.
    m_bar->setRange(0, kProgressMaximum);
    m_bar->setVisible(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0, 1, 4);
    layout->addWidget(m_date, 1, 0);
    layout->addWidget(weekdayCaption, 1, 1);
    layout->addWidget(m_weekday, 1, 2);
    layout->addWidget(m_rebuild, 2, 0);
    layout->addWidget(m_end, 2, 2);
    layout->addWidget(m_bar, 3, 0, 1, 4);

    // Today is the default last day of the window. The weekday box is read-only and changes only
    // here and in dateEntered.
    const QDate today = platform::Clock::today();
    m_date->setText(boxText(today));
    m_weekday->setText(weekdayCharacter(today));

    connect(m_date, &QLineEdit::returnPressed, this, &RebuildWindow::dateEntered);
    connect(m_rebuild, &QPushButton::clicked, this, &RebuildWindow::rebuild);
    common::ui::connectEndButton(m_end, this);
}

void RebuildWindow::closeEvent(QCloseEvent* event)
{
    // The rebuild repaints the window while it runs; it must not be closed under it.
    if (m_running)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

// On Enter, a date that parses is rewritten in the box's format and its weekday is shown. Text
// that does not parse is left as typed, the old weekday stays, and rebuild will refuse it.
void RebuildWindow::dateEntered()
{
    if (const std::optional<QDate> date = dateOfBox(m_date->text())) {
        m_date->setText(boxText(*date));
        m_weekday->setText(weekdayCharacter(*date));
    }
}

// m_running stops rebuild from starting again while yieldToEvents lets clicks through, and it
// makes closeEvent refuse to close. Disabling the date box and both buttons keeps the user from
// editing or leaving during a run.
void RebuildWindow::setRunning(bool running)
{
    m_running = running;
    for (QWidget* control : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_rebuild),
                             static_cast<QWidget*>(m_end)})
        control->setEnabled(!running);
}

void RebuildWindow::rebuild()
{
    // A click delivered from processEvents during a run lands here and is dropped.
    if (m_running)
        return;
    // The window's last day is read once, here: editing the box later changes nothing of this run.
    const std::optional<QDate> windowEnd = dateOfBox(m_date->text());
    if (!windowEnd) {
        platform::showMessage(kNoDateMessage);
        return;
    }
    setRunning(true);
    BarProgress progress(m_bar);
    RebuildOutcome outcome;
    try {
        outcome = RebuildStatistics(m_context, *windowEnd, progress);
    } catch (const platform::Failure& failure) {
        outcome.message = failure.message();
    }
    // The controls are unlocked before any message box, so the window is usable again once the box
    // closes.
    setRunning(false);
    if (!outcome.completed) {
        // An empty message means the rebuild stopped without a reason, so nothing is shown.
        if (!outcome.message.isEmpty())
            platform::showMessage(outcome.message);
        return;
    }
    finish();
}

void RebuildWindow::finish()
{
    // Each context handle is replaced by an empty QSqlDatabase before closeDatabase, so no handle
    // held in the context keeps the named connection in use while it is removed for compaction.
    for (QSqlDatabase* db : {&m_context.master, &m_context.attendance}) {
        const QString name = db->connectionName();
        *db = QSqlDatabase();
        platform::closeDatabase(name);
    }
    try {
        common::CompactDatabases(m_context.masterConnectionString, m_context.attendanceConnectionString);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        // The statistics are rebuilt; the window stays for another try with its connections back.
        try {
            // Compaction failed, so both connections are reopened into the context, letting a
            // later rebuild from this window find open databases.
            common::openProgramDatabases(m_context, common::Needs::Both);
        } catch (const platform::Failure& reopen) {
            common::reportFailure(reopen.message());
        }
        return;
    }
    // On success the window leaves through endToLauncher, and the databases stay closed.
    platform::showMessage(kFinishedMessage);
    common::ui::endToLauncher(this);
}

// The window is sized to its layout before the start-up check. It is shown only when keepIfStarted
// accepts it with both databases; otherwise the caller gets nullptr.
RebuildWindow* startStatsweep(common::AppContext& context)
{
    auto* window = new RebuildWindow(context);
    window->adjustSize();
    if (!common::ui::keepIfStarted(window, context, common::Needs::Both))
        return nullptr;
    window->show();
    return window;
}

} // namespace statsweep
