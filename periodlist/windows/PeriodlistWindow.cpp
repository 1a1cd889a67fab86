/*
 * A window with twelve time boxes, the start and end of each period, in a grid above an end button
 * and a save button. load fills the boxes from the stored row. Enter in a box rewrites its text as
 * a time and moves focus on, or clears it when it is no time. save collects the texts, refuses the
 * first bad box with a message and focus on it, and otherwise stores them and shows what was
 * stored. startPeriodlist builds the window and, once the start-up check keeps it, loads and shows
 * it.
 */
#include "PeriodlistWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace periodlist {

using common::ui::makeButton;
using common::ui::makeLineEdit;

namespace {
const QString kTitle = QStringLiteral("Periodlist");
} // namespace

PeriodlistWindow::PeriodlistWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    // Qt deletes the window when it is closed.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* grid = new QGridLayout(this);
    auto* end = makeButton(QStringLiteral("bt_end"), QStringLiteral("終了"), this);
    auto* save = makeButton(QStringLiteral("bt_kosin"), QStringLiteral("登録 "), this);
    common::ui::connectEndButton(end, this);
    connect(save, &QPushButton::clicked, this, &PeriodlistWindow::save);

    grid->addWidget(new QLabel(QStringLiteral("開始"), this), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("終わり"), this), 0, 3, Qt::AlignHCenter);
    // The tab chain runs from the end button through start 1, end 1, start 2 and so on, and ends
    // at the save button.
    QWidget* previous = end;
    for (int i = 0; i < kPeriods; ++i) {
        // The label's digit is the full-width '１' moved up by the index, so i = 0 gives "１時限".
        grid->addWidget(new QLabel(QString(QChar(u'１' + i)) + QStringLiteral("時限"), this), i + 1, 0);
        m_start[i] = makeLineEdit(QStringLiteral("JigenF_%1").arg(i), this);
        m_end[i] = makeLineEdit(QStringLiteral("JigenT_%1").arg(i), this);
        grid->addWidget(m_start[i], i + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("～"), this), i + 1, 2);
        grid->addWidget(m_end[i], i + 1, 3);
        for (QLineEdit* box : {m_start[i], m_end[i]}) {
            // Eight characters leave room for "hh:mm:ss".
            box->setMaxLength(8);
            // Sends every key press in the box to eventFilter, which handles Enter.
            box->installEventFilter(this);
            setTabOrder(previous, box);
            previous = box;
        }
    }
    setTabOrder(previous, save);
    grid->addWidget(end, kPeriods + 1, 0);
    grid->addWidget(save, kPeriods + 1, 3);
}

void PeriodlistWindow::load()
{
    try {
        showBoxes(LoadPeriodBoxes(m_context.master));
    } catch (const platform::Failure& failure) {
        // On failure the boxes keep the empty texts they were built with.
        common::reportFailure(failure.message(), kTitle);
    }
}

void PeriodlistWindow::showBoxes(const PeriodBoxes& boxes)
{
    for (int i = 0; i < kPeriods; ++i) {
        m_start[i]->setText(boxes.start[i]);
        m_end[i]->setText(boxes.end[i]);
    }
}

bool PeriodlistWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Enter in one of the twelve boxes is consumed; every other key and widget goes on to
        // QWidget.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (int i = 0; i < kPeriods; ++i) {
                if (watched == m_start[i]) {
                    startEntered(i);
                    return true;
                }
                if (watched == m_end[i]) {
                    endEntered(i);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PeriodlistWindow::startEntered(int index)
{
    QLineEdit* box = m_start[index];
    if (box->text().trimmed().isEmpty()) {
        box->clear();
        m_end[index]->clear();
        // An empty start also clears its end. Focus jumps to the next start, and the modulo wraps
        // the last period back to the first.
        m_start[(index + 1) % kPeriods]->setFocus();
        return;
    }
    // A time is shown as "hh:mm", so "9:05:30" becomes "09:05".
    if (const std::optional<QString> time = boxTime(box->text())) {
        box->setText(*time);
        m_end[index]->setFocus();
        return;
    }
    // A text that is no time is cleared, and focus stays in the box.
    box->clear();
}

void PeriodlistWindow::endEntered(int index)
{
    QLineEdit* box = m_end[index];
    if (box->text().trimmed().isEmpty()) {
        box->clear();
        // An empty end leaves its start alone and moves on like a filled one.
        m_start[(index + 1) % kPeriods]->setFocus();
        return;
    }
    if (const std::optional<QString> time = boxTime(box->text())) {
        box->setText(*time);
        m_start[(index + 1) % kPeriods]->setFocus();
        return;
    }
    box->clear();
}

void PeriodlistWindow::save()
{
    PeriodBoxes boxes;
    for (int i = 0; i < kPeriods; ++i) {
        boxes.start[i] = m_start[i]->text();
        boxes.end[i] = m_end[i]->text();
    }
    // A text typed without Enter that is no time, or periods out of order, are refused before anything is stored.
    if (const std::optional<BadBox> bad = findBadBox(boxes)) {
        platform::showMessage(bad->message, kTitle);
        (bad->start ? m_start : m_end)[bad->period - 1]->setFocus();
        return;
    }
    try {
        // The boxes are refilled from what SavePeriodTimes returns, so they match the stored row.
        showBoxes(SavePeriodTimes(m_context.master, boxes));
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message(), kTitle);
        return;
    }
    platform::showMessage(QStringLiteral("更新しました"), kTitle);
}

PeriodlistWindow* startPeriodlist(common::AppContext& context)
{
    auto* window = new PeriodlistWindow(context);
    window->adjustSize();
    // When the start-up check refuses, nothing comes back and nothing is loaded.
    if (!common::ui::keepIfStarted(window, context, common::Needs::MasterOnly))
        return nullptr;
    // The stored times are read only after the start-up check has passed.
    window->load();
    window->show();
    return window;
}

} // namespace periodlist
