/*
 * Builds the calendar window: year and month fields above a seven-column grid of 42 day boxes,
 * each with a kind box beneath it, plus 更新 and 終了 buttons. Enter in the month field reads the
 * month through ShowMonth and fills the grid, and the window keeps that MonthSheet in m_shown. A
 * click on a kind box changes its caption through clickedKind and recolours it. 更新 copies the
 * boxes' captions onto the kept sheet and hands it to SaveMonth, then empties the grid and puts
 * the focus back in the month field.
 */
#include "CalendarWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calendar {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;

namespace {

const QString kTitle = QStringLiteral("カレンダー");
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
// Grid columns run Sunday first, as the headings and cellOfDay do, so Sunday is column 0 and
// Saturday column 6.
constexpr int kSunday = 0;
constexpr int kSaturday = 6;

// Both roles are set so one call colours labels (WindowText) and line edits (Text) alike.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

CalendarWindow::CalendarWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("form1"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* title = makeLabel(QStringLiteral("Label1"), kTitle, this);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() * 2);
    title->setFont(titleFont);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto* fields = new QHBoxLayout;
    m_year = makeLineEdit(QStringLiteral("Gyyyy"), this);
    m_year->setMaxLength(4);
    m_month = makeLineEdit(QStringLiteral("Gmm"), this);
    m_month->setMaxLength(2);
    fields->addWidget(m_year);
    fields->addWidget(new QLabel(QStringLiteral("年"), this));
    fields->addWidget(m_month);
    fields->addWidget(new QLabel(QStringLiteral("月"), this));
    fields->addStretch();
    layout->addLayout(fields);
    // The filter turns Enter in these two fields into yearEntered and monthEntered.
    m_year->installEventFilter(this);
    m_month->installEventFilter(this);

    auto* sheet = new QGridLayout;
    const QStringList headings = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                  QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土")};
    for (int column = 0; column < kDaysPerWeek; ++column) {
        auto* heading = new QLabel(headings[column], this);
        heading->setAlignment(Qt::AlignCenter);
        if (column == kSunday)
            setTextColour(heading, kRed);
        else if (column == kSaturday)
            setTextColour(heading, kBlue);
        sheet->addWidget(heading, 0, column);
    }
    for (int cell = 0; cell < kSheetCells; ++cell) {
        // Cell n sits in week n / 7 and column n % 7, and each week takes two grid rows below the
        // heading row. Cell 9, for example, is week 1, column 2 (火), with its day in row 3 and its
        // kind in row 4.
        const int week = cell / kDaysPerWeek;
        const int column = cell % kDaysPerWeek;
        auto* day = makeLineEdit(QStringLiteral("Gddx_%1").arg(cell), this);
        // Both boxes are read-only and take no focus, so a kind changes only through the click
        // handled in eventFilter.
        day->setReadOnly(true);
        day->setFocusPolicy(Qt::NoFocus);
        day->setAlignment(Qt::AlignCenter);
        QPalette palette = day->palette();
        // The base is painted in the window colour so the day boxes read like labels.
        palette.setColor(QPalette::Base, palette.color(QPalette::Inactive, QPalette::Window));
        day->setPalette(palette);
        if (column == kSunday)
            setTextColour(day, kRed);
        else if (column == kSaturday)
            setTextColour(day, kBlue);
        auto* kind = makeLineEdit(QStringLiteral("Gkado_%1").arg(cell), this);
        kind->setReadOnly(true);
        kind->setFocusPolicy(Qt::NoFocus);
        kind->setAlignment(Qt::AlignCenter);
        // Mouse presses on the kind box reach eventFilter, which switches the caption.
        kind->installEventFilter(this);
        for (QLineEdit* box : {day, kind})
            box->setMaximumWidth(64);
        sheet->addWidget(day, 1 + week * 2, column);
        sheet->addWidget(kind, 2 + week * 2, column);
        m_days[cell] = day;
        m_kinds[cell] = kind;
    }
    layout->addLayout(sheet);

    auto* buttons = new QHBoxLayout;
    auto* save = makeButton(QStringLiteral("bt_koshin"), QStringLiteral("更新"), this);
    auto* end = makeButton(QStringLiteral("bt_end"), QStringLiteral("終了"), this);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(end);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &CalendarWindow::save);
    common::ui::connectEndButton(end, this);

    setTabOrder(m_year, m_month);
    // The window opens with no month shown, so m_shown is empty until a month is read.
    emptySheet();
}

bool CalendarWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows the key, so Enter does nothing further in either field.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_year) {
                yearEntered();
                return true;
            }
            if (watched == m_month) {
                monthEntered();
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // This finds which kind box was pressed. On an empty sheet a click still writes 登校 into
        // the box, but with no month shown the save stores nothing.
        for (int cell = 0; cell < kSheetCells; ++cell) {
            if (watched == m_kinds[cell]) {
                setKind(cell, clickedKind(m_kinds[cell]->text()));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CalendarWindow::yearEntered()
{
    // An invalid year leaves the focus in the year field.
    if (yearOf(m_year->text()))
        m_month->setFocus();
}

void CalendarWindow::monthEntered()
{
    const std::optional<int> month = monthOf(m_month->text());
    // An invalid month does nothing at all, and the focus stays put.
    if (!month)
        return;
    const std::optional<int> year = yearOf(m_year->text());
    // A valid month with an invalid year sends the focus back to the year field.
    if (!year) {
        m_year->setFocus();
        return;
    }
    // The sheet is emptied first, so when ShowMonth fails m_shown is reset and a later save cannot
    // store the month shown before.
    emptySheet();
    try {
        showSheet(ShowMonth(m_context.master, *year, *month));
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message(), kTitle);
    }
}

void CalendarWindow::showSheet(const MonthSheet& sheet)
{
    for (int cell = 0; cell < kSheetCells; ++cell) {
        const SheetCell& content = sheet.cells[cell];
        // Cells with day 0 lie outside the month and are hidden together with their kind box.
        const bool inMonth = content.day != 0;
        m_days[cell]->setText(inMonth ? QString::number(content.day) : QString());
        setKind(cell, content.kind);
        m_days[cell]->setVisible(inMonth);
        m_kinds[cell]->setVisible(inMonth);
    }
    // The sheet is kept as read, readKado included, which kadoToStore needs at save time.
    m_shown = sheet;
}

void CalendarWindow::emptySheet()
{
    for (int cell = 0; cell < kSheetCells; ++cell) {
        m_days[cell]->clear();
        setKind(cell, QString());
        // All 42 cells become visible and blank again, undoing the hiding done by showSheet.
        m_days[cell]->setVisible(true);
        m_kinds[cell]->setVisible(true);
    }
    m_shown.reset();
}

void CalendarWindow::setKind(int cell, const QString& caption)
{
    QLineEdit* box = m_kinds[cell];
    box->setText(caption);
    // 休日 is shown red and 模試 yellow. Any other caption (登校, 特殊, empty) takes the window's normal
    // text colour.
    if (caption == kHoliday)
        setTextColour(box, kRed);
    else if (caption == kMockExam)
        setTextColour(box, kYellow);
    else
        setTextColour(box, palette().color(QPalette::WindowText));
}

void CalendarWindow::save()
{
    if (m_shown) {
        // A copy is taken so that only the kinds come from the boxes, while day numbers, year,
        // month and readKado stay as read.
        MonthSheet sheet = *m_shown;
        for (int cell = 0; cell < kSheetCells; ++cell)
            sheet.cells[cell].kind = m_kinds[cell]->text();
        try {
            SaveMonth(m_context.master, sheet);
        } catch (const platform::Failure& failure) {
            // The month stays on the sheet, so nothing the user clicked is lost.
            common::reportFailure(failure.message(), kTitle);
            // On failure the success message and the emptying are skipped.
            return;
        }
    } else {
        // No month shown: the fields are checked as for a month, and there is nothing to store.
        if (!yearOf(m_year->text())) {
            m_year->setFocus();
            return;
        }
        if (!monthOf(m_month->text())) {
            m_month->setFocus();
            return;
        }
    }
    // This is reached after a successful save, or when no month is shown and both fields are
    // valid. The month field is then cleared and focused, so the next month of the same year can
    // be entered.
    platform::showMessage(QStringLiteral("更新しました"), kTitle);
    emptySheet();
    m_month->clear();
    m_month->setFocus();
}

CalendarWindow* startCalendar(common::AppContext& context)
{
    auto* window = new CalendarWindow(context);
    window->adjustSize();
    // The connection files are read before the window is centred.
    if (!common::ui::keepIfStarted(window, context, common::Needs::MasterOnly, false))
        return nullptr;
    // Centring comes after adjustSize, so the final size is used.
    platform::CenterForm(window);
    window->show();
    window->activateWindow();
    // Gyyyy is the object name of m_year.
    window->findChild<QLineEdit*>(QStringLiteral("Gyyyy"))->setFocus();
    return window;
}

} // namespace calendar
