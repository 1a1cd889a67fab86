/*
 * Shows the raw touches of one lesson and lets the operator correct, reorder, rejudge, delete and
 * then authenticate them. The lesson is taken from RollgateState into m_listed at construction,
 * and every query uses it. The boxes above the grid are filled by each listing, and authenticate
 * reads the period and subject code typed there as its target. A row click or 追加 puts the row into
 * RollgateState and opens one CorrectionDialog at a time, and the grid is listed again when that
 * dialog finishes. While authentication runs, setBusy disables the controls and the dialog, and
 * m_busy blocks refreshing, key handling and closing.
 */
#include "AuthenticationWindow.h"
#include "common/ui/ButtonOverBlank.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/FailureReport.h"
#include "CorrectionDialog.h"
#include "Navigation.h"
#include "common/SubjectPicker.h"
#include "routines/RollgateState.h"
#include "routines/TouchCorrection.h"
#include "common/CorrectionTimes.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include "platform/WindowPlacement.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

namespace rollgate {

namespace {

const QString kTitle = QStringLiteral("出席認証");
// Rows alternate white and silver; red, green and yellow mark row states in showLessonTouches.
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 255, 0);
// A period typed into the box must lie between 0 and this value, both in periodEntered and in
// authenticate.
constexpr int kHighestPeriod = 6;

// PB1 as the authentication routine sees it; the repaint pass takes no user input, so no other
// command can start in the middle of the run.
class ProgressBarReport : public AuthenticationProgress {
public:
    // The bar belongs to the window; in authenticate the report lives on the stack only for the
    // run.
    explicit ProgressBarReport(QProgressBar* bar) : m_bar(bar) {}
    void begin() override { m_bar->setRange(0, 100); }
    void show(int value) override
    {
        m_bar->setVisible(true);
        m_bar->setValue(value);
        // Pending events other than user input are run, so each value is painted during the long
        // routine.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Puts the value back to 0 but leaves the bar visible.
    void reset() override { m_bar->setValue(0); }

private:
    QProgressBar* m_bar;
};

// Runs one action of the screen; a failing statement is reported and ends the action.
void guarded(const std::function<void()>& action) { common::ui::runReportingFailure(action, kTitle); }

QString timeForDialog(const QString& cell)
{
    const auto time = platform::values::parseTime(cell);
    // A cell that does not parse as a time, such as an empty exit time, goes to the dialog as
    // 0:00:00, through common::systemTimeText.
    return common::systemTimeText(time ? *time : QTime(0, 0, 0));
}

} // namespace

AuthenticationWindow::AuthenticationWindow(RollgateState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("出席認証"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    // m_listed is set only here, so later edits of the boxes never change which lesson is listed.
    m_listed = LessonKey{state.currentLessonDate, state.context.currentPeriod, state.currentLessonSubject};
    buildControls();

    // The boxes name the listed lesson until a fill sets them from its first row.
    m_date->setText(m_listed.date);
    m_period->setText(QString::number(m_listed.period));
    m_subjectCode->setText(m_listed.subject);
    // The limit box starts at 30, and listings never set it.
    m_limit->setText(QStringLiteral("30"));

    platform::CenterForm(this);
    // A failure while loading the subject list is reported, but the window still opens with an
    // empty picker.
    guarded([this] { loadSubjectMasterList(); });
    initTouchGrid();
    // Sets the first order and performs the first listing.
    orderByEntryTime();
}

void AuthenticationWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("出席データ認証 "), this);
    heading->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(heading);

    auto* boxes = new QGridLayout;
    auto makeBox = [this](const QString& name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        return box;
    };
    m_date = makeBox(QStringLiteral("fymd"));
    // The date names the listed lesson; the rows cannot be moved to another day here.
    m_date->setReadOnly(true);
    m_period = makeBox(QStringLiteral("fjigen"));
    m_subjectCode = makeBox(QStringLiteral("fkamokucd"));
    m_subject = new QComboBox(this);
    m_subject->setObjectName(QStringLiteral("fkamoku"));
    // Editable so that a listing can show the lesson's subject item as the picker's text.
    m_subject->setEditable(true);
    // Text typed into the picker is no choice: it must neither join the list nor become the subject code.
    m_subject->setInsertPolicy(QComboBox::NoInsert);
    m_subject->setMinimumContentsLength(16);
    m_count = makeBox(QStringLiteral("fninsu"));
    // Only a listing sets the student count.
    m_count->setReadOnly(true);
    m_lateStart = makeBox(QStringLiteral("fchikoku"));
    m_limit = makeBox(QStringLiteral("fchikokugndo"));

    boxes->addWidget(new QLabel(QStringLiteral("日付"), this), 0, 0);
    boxes->addWidget(m_date, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("時限"), this), 0, 2);
    boxes->addWidget(m_period, 0, 3);
    boxes->addWidget(new QLabel(QStringLiteral("科目"), this), 1, 0);
    boxes->addWidget(m_subjectCode, 1, 1);
    boxes->addWidget(m_subject, 1, 2, 1, 2);
    boxes->addWidget(new QLabel(QStringLiteral("人数"), this), 2, 0);
    boxes->addWidget(m_count, 2, 1);
    boxes->addWidget(new QLabel(QStringLiteral("遅刻時間 "), this), 3, 0);
    boxes->addWidget(m_lateStart, 3, 1);
    boxes->addWidget(new QLabel(QStringLiteral("遅刻限度"), this), 4, 0);
    boxes->addWidget(m_limit, 4, 1);
    boxes->addWidget(new QLabel(QStringLiteral("分"), this), 4, 2);
    boxes->addWidget(new QLabel(QStringLiteral("+Enter"), this), 4, 3);
    layout->addLayout(boxes);

    auto makeButton = [this](const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        // With autoDefault off, a focused button does not become the default button that Enter
        // would press.
        button->setAutoDefault(false);
        return button;
    };
    auto* byCard = makeButton(QStringLiteral("Command1"), QStringLiteral("番号順"));
    auto* byTime = makeButton(QStringLiteral("Command4"), QStringLiteral("時間順"));
    auto* add = makeButton(QStringLiteral("Command5"), QStringLiteral("追加"));
    auto* lateChange = makeButton(QStringLiteral("Command6"), QStringLiteral("遅時変更"));
    auto* remove = makeButton(QStringLiteral("Command7"), QStringLiteral("削除"));
    auto* authenticateButton = makeButton(QStringLiteral("Command3"), QStringLiteral("認証"));
    auto* end = makeButton(QStringLiteral("Command2"), QStringLiteral("終了"));

    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(new QLabel(QStringLiteral("再表示"), this));
    orderRow->addWidget(byCard);
    orderRow->addWidget(byTime);
    orderRow->addWidget(lateChange);
    orderRow->addStretch();
    layout->addLayout(orderRow);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    // The grid cannot be edited; corrections go through the dialog that a row click opens.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);

    auto* addHint = new QLabel(
        QStringLiteral("訂正の場合は明細行をクリックして訂正してください。追加の場合は　　　　　　をクリックしてください。"), this);
    auto* removeHint = new QLabel(QStringLiteral("全てのデータを削除する場合は　　　　　　をクリックしてください。"), this);
    layout->addWidget(addHint);
    layout->addWidget(removeHint);
    common::ui::placeButtonOverBlank(addHint, add);
    common::ui::placeButtonOverBlank(removeHint, remove);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("PB1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    // Hidden until the first progress value is shown.
    m_progress->hide();
    layout->addWidget(m_progress);

    auto* endRow = new QHBoxLayout;
    endRow->addStretch();
    endRow->addWidget(authenticateButton);
    endRow->addWidget(end);
    layout->addLayout(endRow);

    connect(byCard, &QPushButton::clicked, this, &AuthenticationWindow::orderByCardNo);
    connect(byTime, &QPushButton::clicked, this, &AuthenticationWindow::orderByEntryTime);
    connect(add, &QPushButton::clicked, this, &AuthenticationWindow::addTouch);
    connect(lateChange, &QPushButton::clicked, this, &AuthenticationWindow::changeLateStart);
    connect(remove, &QPushButton::clicked, this, &AuthenticationWindow::deleteAllTouches);
    connect(authenticateButton, &QPushButton::clicked, this, &AuthenticationWindow::authenticate);
    connect(end, &QPushButton::clicked, this, &AuthenticationWindow::finish);
    // The frame leads back to the intake screen too: this window stands in its place.
    common::ui::closeByFrameAsEndButton(this, end);
    // A click anywhere in a row opens that row; the column is ignored.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { rowClicked(row); });
    connect(m_subject, qOverload<int>(&QComboBox::activated), this, &AuthenticationWindow::subjectPicked);

    // Enter in these three boxes, and Tab in the limit box, are handled by eventFilter.
    m_limit->installEventFilter(this);
    m_period->installEventFilter(this);
    m_subjectCode->installEventFilter(this);
    resize(620, 640);
}

void AuthenticationWindow::initTouchGrid()
{
    // Rebuilds an empty grid of six columns; column 0 is a narrow column with no heading text.
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(6);
    const QStringList headings{QString(), QStringLiteral("学籍番号"), QStringLiteral("　氏　名"),
                               QStringLiteral("出席時間"), QStringLiteral("退席時間"), QStringLiteral("判定")};
    // Widths are given in twips and converted to pixels for the grid.
    const int widths[] = {300, 1000, 1500, 1000, 1000, 600};
    for (int column = 0; column < 6; ++column) {
        auto* heading = new QTableWidgetItem(headings[column]);
        heading->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
        m_grid->setHorizontalHeaderItem(column, heading);
        m_grid->setColumnWidth(column, platform::twipsToPixels(widths[column], m_grid));
    }
}

void AuthenticationWindow::loadSubjectMasterList()
{
    m_subject->clear();
    m_subject->addItems(common::LoadSubjectMasterList(m_state.context.master));
    // addItems makes the first item current, so the text is cleared to leave the picker showing
    // nothing.
    m_subject->setEditText(QString());
}

void AuthenticationWindow::showLessonTouches()
{
    guarded([this] {
        // Lists m_listed in the current order; a nullopt result leaves the boxes and the grid as
        // they are.
        const auto touches = ListLessonTouches(m_state.context, m_listed, m_order);
        if (!touches)
            return;
        m_state.timelessLesson = touches->timeless;
        m_date->setText(touches->date);
        m_period->setText(QString::number(touches->period));
        m_subjectCode->setText(touches->subject);
        m_subject->setEditText(touches->subjectItem);

        // Hidden while it is filled, so the grid is not repainted for each item that is set.
        m_grid->setVisible(false);
        const int rows = static_cast<int>(touches->rows.size());
        m_grid->setRowCount(rows);
        for (int i = 0; i < rows; ++i) {
            const TouchListRow& row = touches->rows[static_cast<size_t>(i)];
            const QStringList cells{row.cardNo, row.name, row.entryTime, row.exitTime, row.judgementText};
            // The stripe follows the row index (0 white, 1 silver, 2 white), and any state other
            // than Plain overrides it on all five text cells.
            QColor colour = i % 2 == 0 ? kWhite : kSilver;
            switch (row.state) {
            case TouchRowState::UnknownCard: colour = kRed; break;
            case TouchRowState::Teacher: colour = kGreen; break;
            case TouchRowState::Flagged: colour = kYellow; break;
            case TouchRowState::Plain: break;
            }
            // Column 0 gets an empty item with no colour.
            m_grid->setItem(i, 0, new QTableWidgetItem);
            for (int column = 1; column <= 5; ++column) {
                auto* item = new QTableWidgetItem(cells[column - 1]);
                item->setBackground(colour);
                m_grid->setItem(i, column, item);
            }
        }
        m_grid->setVisible(true);
        // The count comes from the listing, not from the number of grid rows.
        m_count->setText(QString::number(touches->students));
    });
}

void AuthenticationWindow::refresh()
{
    // Skipped while authentication runs.
    if (m_busy)
        return;
    // The grid is emptied first, so a failed listing leaves it empty rather than stale.
    initTouchGrid();
    showLessonTouches();
}

void AuthenticationWindow::orderByCardNo()
{
    // The order is kept for later refreshes.
    m_order = TouchOrder::ByCardNo;
    showLessonTouches();
}

void AuthenticationWindow::orderByEntryTime()
{
    m_order = TouchOrder::ByEntryTime;
    showLessonTouches();
}

void AuthenticationWindow::openCorrectionDialog()
{
    // The dialog's row and its 削除 must come from one opening, so a second opening replaces the first.
    if (m_dialog)
        m_dialog->close();
    // The shared state is pointed at the listed lesson before the dialog opens, whatever the boxes
    // show.
    m_state.currentLessonDate = m_listed.date;
    m_state.context.currentPeriod = m_listed.period;
    auto* dialog =
        new CorrectionDialog(m_state, common::LessonKey{m_listed.date, m_listed.period, m_listed.subject}, this);
    m_dialog = dialog;
    // Any end of the dialog, accepted or not, lists the lesson again.
    connect(dialog, &QDialog::finished, this, [this] { refresh(); });
    // Opened without exec, so this call returns at once and the refresh comes with finished.
    dialog->show();
}

void AuthenticationWindow::addTouch()
{
    m_state.correctionAddMode = true;
    openCorrectionDialog();
}

void AuthenticationWindow::rowClicked(int row)
{
    auto cell = [this, row](int column) {
        const QTableWidgetItem* item = m_grid->item(row, column);
        return item ? item->text() : QString();
    };
    m_state.correctionCardNo = cell(1);
    // A row whose card cell is empty, or has no item, opens nothing.
    if (m_state.correctionCardNo.isEmpty())
        return;
    m_state.correctionName = cell(2);
    m_state.correctionEntryTime = timeForDialog(cell(3));
    m_state.correctionExitTime = timeForDialog(cell(4));
    m_state.correctionJudgementText = cell(5);
    m_state.correctionAddMode = false;
    openCorrectionDialog();
}

void AuthenticationWindow::limitEntered()
{
    int minutes = 0;
    // An invalid or too large limit is reported and nothing is asked or written. Only a valid
    // limit reaches the question, whose default answer is no.
    switch (CheckLatenessLimit(m_limit->text(), &minutes)) {
    case LimitCheck::NotMinutes: platform::showMessage(kLimitNotMinutes, kTitle); return;
    case LimitCheck::TooLarge: platform::showMessage(kLimitTooLarge, kTitle); return;
    case LimitCheck::Valid: break;
    }
    if (!platform::askYesDefaultNo(QStringLiteral("遅刻限度を変更しますか？"), kTitle))
        return;
    guarded([&] {
        // The late start box is passed as typed text, not parsed here as it is in changeLateStart.
        ChangeLatenessLimit(m_state.context, m_listed.date, m_listed.period, minutes, m_lateStart->text());
    });
    // Relisted even when the change failed and was reported.
    showLessonTouches();
}

void AuthenticationWindow::changeLateStart()
{
    // The question comes before the late start is checked, so a bad time is reported only after a
    // yes.
    if (!platform::askYesDefaultNo(QStringLiteral("遅刻時間を変更しますか？"), kTitle))
        return;
    const auto lateStart = ParseLateStart(m_lateStart->text());
    if (!lateStart) {
        platform::showMessage(QStringLiteral("遅刻時間を正しく入力してください"), kTitle);
        m_lateStart->setFocus();
        return;
    }
    int minutes = 0;
    // The rejudging also needs a valid limit from its box.
    if (CheckLatenessLimit(m_limit->text(), &minutes) != LimitCheck::Valid) {
        platform::showMessage(kLimitNotMinutes, kTitle);
        return;
    }
    int rows = 0;
    // rows stays 0 when the routine fails, so the grid is listed again only when at least one row
    // was rejudged.
    guarded([&] { rows = RejudgeWithLateStart(m_state.context, m_listed.date, m_listed.period, *lateStart, minutes); });
    if (rows > 0)
        showLessonTouches();
}

void AuthenticationWindow::deleteAllTouches()
{
    if (!platform::askYesDefaultNo(QStringLiteral("全てのデータを削除しますか？"), kTitle))
        return;
    // deleted is set only after the routine returns, so a failure keeps the window open on the
    // same listing.
    bool deleted = false;
    guarded([&] {
        DeletePeriodTouches(m_state.context, m_listed.date, m_listed.period);
        deleted = true;
    });
    if (!deleted)
        return;
    platform::showMessage(QStringLiteral("全てのデータを削除しました"), kTitle);
    // After a successful delete, the window goes back to intake.
    backToIntake();
}

void AuthenticationWindow::periodEntered()
{
    const auto period = platform::values::toWholeNumber(m_period->text());
    // Whole numbers 0 to kHighestPeriod are accepted; anything else puts the listed period back in
    // the box.
    if (!period || *period < 0 || *period > kHighestPeriod) {
        platform::showMessage(QStringLiteral("時限を正しく入力してください"), kTitle);
        m_period->setText(QString::number(m_listed.period));
        return;
    }
    // Only a no restores the box; after a yes the typed period stays and authenticate takes it as
    // the target.
    if (!platform::askYes(QStringLiteral("時限を変更しますか？"), kTitle))
        m_period->setText(QString::number(m_listed.period));
}

void AuthenticationWindow::subjectCodeEntered()
{
    const QString code = m_subjectCode->text().trimmed();
    std::optional<QString> name;
    // An empty code or "0" is not looked up and counts as unregistered. A failing lookup is
    // reported and then also shown as unregistered.
    if (!code.isEmpty() && code != QStringLiteral("0"))
        guarded([&] { name = SubjectName(m_state.context.master, code); });
    if (!name) {
        platform::showMessage(QStringLiteral("Subjlistに未登録です。"), kTitle);
        m_subjectCode->setFocus();
        return;
    }
    // Only the picker's text changes; the code box keeps the typed code.
    m_subject->setEditText(*name);
}

void AuthenticationWindow::subjectPicked(int index)
{
    // The code is taken from the chosen item's text.
    m_subjectCode->setText(common::subjectCodeOf(m_subject->itemText(index)));
}

void AuthenticationWindow::authenticate()
{
    if (m_busy)
        return;
    // The typed period is checked again, since it may have been changed without pressing Enter.
    const auto period = platform::values::toWholeNumber(m_period->text());
    if (!period || *period < 0 || *period > kHighestPeriod) {
        platform::showMessage(QStringLiteral("時限を正しく入力してください"), kTitle);
        m_period->setFocus();
        return;
    }
    // The target can differ from the listed lesson in period and subject, never in date.
    const LessonKey target{m_listed.date, *period, m_subjectCode->text().trimmed()};
    // The controls stay disabled for the whole run and are enabled again right after it, whatever
    // the outcome.
    setBusy(true);
    ProgressBarReport progress(m_progress);
    const AuthenticationOutcome outcome = AuthenticateLesson(m_state.context, m_listed, target, progress);
    setBusy(false);
    // Each outcome that needs a fix puts the focus in the box or picker to fix; Declined and
    // Failed leave the window as it is.
    switch (outcome) {
    case AuthenticationOutcome::Completed: backToIntake(); return;
    case AuthenticationOutcome::SubjectMissing: m_subject->setFocus(); return;
    case AuthenticationOutcome::SubjectUnknown:
    case AuthenticationOutcome::NoSettings: m_subjectCode->setFocus(); return;
    case AuthenticationOutcome::Declined:
    case AuthenticationOutcome::Failed: return;
    }
}

void AuthenticationWindow::finish() { backToIntake(); }

void AuthenticationWindow::backToIntake()
{
    // The intake screen is shown first, so that the program does not end with this window's close.
    showIntakeScreen(m_state);
    // WA_DeleteOnClose is set, so the window is deleted after this close and nothing may use it
    // afterwards.
    close();
}

void AuthenticationWindow::setBusy(bool busy)
{
    m_busy = busy;
    const auto controls = findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // Only the window's direct buttons, boxes, picker and grid are switched; labels and the
        // progress bar are left alone.
        if (control == m_progress || control->parent() != this)
            continue;
        if (qobject_cast<QPushButton*>(control) || qobject_cast<QLineEdit*>(control) ||
            qobject_cast<QComboBox*>(control) || qobject_cast<QTableWidget*>(control))
            control->setEnabled(!busy);
    }
    // An open correction dialog is disabled as well for the length of the run.
    if (m_dialog)
        m_dialog->setEnabled(!busy);
}

bool AuthenticationWindow::eventFilter(QObject* watched, QEvent* event)
{
    // No key is handled while busy.
    if (event->type() == QEvent::KeyPress && !m_busy) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_limit && (enter || key == Qt::Key_Tab)) {
            limitEntered();
            // Enter is consumed, while Tab passes on after the check so that focus still moves.
            return enter;
        }
        if (watched == m_period && enter) {
            periodEntered();
            // Enter in the period box, as in the subject code box, is consumed after its check.
            return true;
        }
        if (watched == m_subjectCode && enter) {
            subjectCodeEntered();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AuthenticationWindow::closeEvent(QCloseEvent* event)
{
    // A close during authentication is refused, so the window cannot be deleted under the running
    // routine.
    if (m_busy) {
        event->ignore();
        return;
    }
    if (m_dialog)
        m_dialog->close();
    QWidget::closeEvent(event);
}

AuthenticationWindow* showAuthenticationScreen(RollgateState& state)
{
    // The window has no parent: it stands alone and deletes itself when closed.
    auto* window = new AuthenticationWindow(state);
    window->show();
    return window;
}

} // namespace rollgate
