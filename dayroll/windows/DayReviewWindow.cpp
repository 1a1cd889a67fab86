/*
 * Implements the 出席確認 window, in which two editable pickers choose a subject and one of its
 * lessons, and the grid lists that lesson's rows through ListLessonRows in the order held in
 * m_state.daySortOrder. Clicking a row, or 追加, fills m_state.correction and opens a modeless
 * AttendanceCorrectionDialog held in m_dialog; while that dialog exists, further clicks only bring
 * it forward. Every WindowActivate and the dialog's finished signal call refresh, so a correction
 * shows in the grid without pressing a button. Focus the user moves into the subject picker
 * reloads the subjects and empties the grid, and focus moved into the lesson picker reloads that
 * subject's lessons. Database failures inside guarded end only the action concerned and are
 * reported under the window title.
 */
#include "DayReviewWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/FailureReport.h"
#include "AttendanceCorrectionDialog.h"
#include "routines/AttendanceCorrection.h"
#include "routines/DayCsv.h"
#include "routines/LessonRevert.h"
#include "common/CsvSaveDialog.h"
#include "common/FolderMemory.h"
#include "common/PeriodTimesLoader.h"
#include "common/SubjectPicker.h"
#include "common/ui/ButtonOverBlank.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "common/CorrectionTimes.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include "platform/WindowPlacement.h"
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

namespace dayroll {

using common::ui::makeLabel;
using common::ui::makeLineEdit;

namespace {

const QString kTitle = QStringLiteral("出席認証");
const QString kChooseSubject = QStringLiteral("科目を選択してください");
const QString kEnterDate = QStringLiteral("日付を入力してください");
const QString kSubjectFirst = QStringLiteral("科目を先に選択してください");
// The grid has a blank lead column, then card number, name, period, entry time, exit time and
// judgement; initDayGrid, listDayGrid and rowClicked all index cells by these positions.
constexpr int kColumns = 7;

// Background for one listed cell, where row is the zero-based grid row. Yellow, Red and Green are
// fixed colours; Band falls through to the alternating colours below, so i = 0 gives white and i =
// 1 gives silver. listDayGrid never passes None here.
QColor colourOf(RowPaint paint, int row)
{
    switch (paint) {
    case RowPaint::Yellow: return QColor(255, 255, 0);
    case RowPaint::Red: return QColor(255, 0, 0);
    case RowPaint::Green: return QColor(0, 255, 0);
    case RowPaint::Band:
    case RowPaint::None: break;
    }
    // Grid row 1 (the first below the headings) is white, the next silver, and so on.
    return row % 2 == 0 ? QColor(255, 255, 255) : QColor(192, 192, 192);
}

// A database failure ends the action with its message.
void guarded(const std::function<void()>& action) { common::ui::runReportingFailure(action, kTitle); }

// A grid time cell for the dialog: "H:mm:ss", "0:00:00" when it holds no time (empty, or "○").
QString timeForDialog(const QString& cell)
{
    // A cell that parseTime cannot read (empty, or "○") gives nullopt and so midnight. rowClicked
    // relies on the resulting "0:00:00" to choose the hand-picked judgement.
    const auto time = platform::values::parseTime(cell.trimmed());
    return common::systemTimeText(time ? *time : QTime(0, 0, 0));
}

// Focus that the user moved there, not focus coming back with the window or after a drop-down.
bool movedByUser(QEvent* event)
{
    // The static_cast holds only for focus events; eventFilter calls this only after checking for
    // FocusIn.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

// The window deletes itself when closed and nothing is read from the databases here; start does
// the reading.
DayReviewWindow::DayReviewWindow(DayrollState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("出席確認"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    setAutoFillBackground(true);
    buildControls();
}

// A failed start-up frame returns false before anything is loaded. After that, failures in loading
// subjects or period times are reported by guarded, yet start still returns true and the window
// opens with an empty grid.
bool DayReviewWindow::start()
{
    if (!common::ui::runStartupFrame(this, m_state.context, common::Needs::Both))
        return false;
    guarded([this] { loadSubjectList(); });
    // "2" is the order the 時間順 button sets, so the first listing is by entry time.
    m_state.daySortOrder = QStringLiteral("2");
    guarded([this] { common::LoadPeriodTimes(m_state.context); });
    initDayGrid();
    return true;
}

void DayReviewWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* title = makeLabel(QStringLiteral("Label1"), QStringLiteral("dayroll"), this);
    layout->addWidget(title);

    // Both pickers are editable, so exportCsv can read a date typed into the lesson picker. The
    // window filters their events to reload their lists when focus arrives.
    auto makePicker = [this](const QString& name) {
        auto* picker = new QComboBox(this);
        picker->setObjectName(name);
        picker->setEditable(true);
        // Typed text is read as it stands; it never joins the list.
        picker->setInsertPolicy(QComboBox::NoInsert);
        picker->setMinimumContentsLength(16);
        picker->installEventFilter(this);
        return picker;
    };
    m_subject = makePicker(QStringLiteral("fkamoku"));
    m_lesson = makePicker(QStringLiteral("fymd"));
    m_count = makeLineEdit(QStringLiteral("fninsu"), this);
    // The student count is only written by listDayGrid.
    m_count->setReadOnly(true);

    auto* pickers = new QGridLayout;
    pickers->addWidget(new QLabel(QStringLiteral("科目"), this), 0, 0);
    pickers->addWidget(m_subject, 0, 1, 1, 3);
    pickers->addWidget(new QLabel(QStringLiteral("日付"), this), 1, 0);
    pickers->addWidget(m_lesson, 1, 1);
    pickers->addWidget(new QLabel(QStringLiteral("人数"), this), 1, 2);
    pickers->addWidget(m_count, 1, 3);
    layout->addLayout(pickers);

    auto makeButton = [this](const QString& name, const QString& caption) {
        auto* button = common::ui::makeButton(name, caption, this);
        button->setAutoDefault(false);
        return button;
    };
    auto* byCard = makeButton(QStringLiteral("Command1"), QStringLiteral("番号順"));
    auto* byTime = makeButton(QStringLiteral("Command4"), QStringLiteral("時間順"));
    auto* add = makeButton(QStringLiteral("Command5"), QStringLiteral("追加"));
    auto* csv = makeButton(QStringLiteral("Command3"), QStringLiteral("CSV出力"));
    auto* revert = makeButton(QStringLiteral("Command6"), QStringLiteral("戻す"));
    auto* end = makeButton(QStringLiteral("Command2"), QStringLiteral("終了"));

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    // The grid is read-only, with single whole-row selection; a click reaches rowClicked through
    // cellClicked.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("再表示"), this));
    side->addWidget(byCard);
    side->addWidget(byTime);
    side->addStretch();
    side->addWidget(csv);
    side->addWidget(end);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    // The runs of full-width spaces inside the hints are gaps in the sentences;
    // placeButtonOverBlank is given each hint together with the button that belongs to it.
    auto* addHint = new QLabel(
        QStringLiteral("訂正の場合は明細行をクリックして訂正してください。追加の場合は　　　　　　をクリックしてください。"), this);
    auto* revertHint =
        new QLabel(QStringLiteral("科目・時限等修正の場合全て認証前に戻すには　　　　　　をクリックしてください"), this);
    layout->addWidget(addHint);
    layout->addWidget(revertHint);
    common::ui::placeButtonOverBlank(addHint, add);
    common::ui::placeButtonOverBlank(revertHint, revert);

    // Each button sets the sort order ("1" under 番号順, "2" under 時間順) and then lists the lesson
    // again.
    connect(byCard, &QPushButton::clicked, this, [this] { showInOrder(QStringLiteral("1")); });
    connect(byTime, &QPushButton::clicked, this, [this] { showInOrder(QStringLiteral("2")); });
    connect(add, &QPushButton::clicked, this, &DayReviewWindow::addCard);
    connect(csv, &QPushButton::clicked, this, &DayReviewWindow::exportCsv);
    connect(revert, &QPushButton::clicked, this, &DayReviewWindow::revertLesson);
    common::ui::connectEndButton(end, this);
    // Only the row matters; the column clicked is ignored.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { rowClicked(row); });
    // activated comes only from a user's choice, so the clear and setCurrentIndex calls in
    // loadSubjectList and fillLessonList never start subjectPicked or lessonPicked.
    connect(m_subject, qOverload<int>(&QComboBox::activated), this, &DayReviewWindow::subjectPicked);
    connect(m_lesson, qOverload<int>(&QComboBox::activated), this, &DayReviewWindow::lessonPicked);
    resize(720, 620);
}

// Empties the grid to zero rows and sets its headings and widths again. It runs before every
// listing and whenever the subject changes, so rows of an earlier lesson never stay on screen.
void DayReviewWindow::initDayGrid()
{
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(kColumns);
    const QStringList headings{QString(),           QStringLiteral("学籍番号"), QStringLiteral("　氏　名"),
                               QStringLiteral("時限"), QStringLiteral("出席時間"), QStringLiteral("退席時間"),
                               QStringLiteral("判定")};
    // Widths are in twips (1/1440 inch) and are turned into pixels for the grid's screen.
    const int widths[kColumns] = {300, 1300, 1400, 600, 1000, 1000, 800};
    for (int column = 0; column < kColumns; ++column) {
        auto* heading = new QTableWidgetItem(headings[column]);
        heading->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
        m_grid->setHorizontalHeaderItem(column, heading);
        m_grid->setColumnWidth(column, platform::twipsToPixels(widths[column], m_grid));
    }
}

// The code comes from whatever text the picker holds, typed text included.
QString DayReviewWindow::subjectCode() const { return common::subjectCodeOf(m_subject->currentText()); }

// Unlike refresh, this tells every failure.
void DayReviewWindow::showDayGrid()
{
    if (const std::optional<QString> failure = listDayGrid())
        platform::showMessage(*failure, kTitle);
}

std::optional<QString> DayReviewWindow::listDayGrid()
{
    initDayGrid();
    // nullopt when the lesson text names no lesson of the subject.
    const std::optional<LessonKey> lesson = LessonOf(subjectCode(), m_lesson->currentText());
    DayListing listing;
    // A text that names no lesson lists nothing.
    if (lesson) {
        try {
            listing = ListLessonRows(m_state.context, *lesson, m_state.daySortOrder);
        } catch (const platform::Failure& failure) {
            // On failure the grid stays as initDayGrid left it, with no rows. m_refreshFailureTold
            // is not reset here, so a refresh does not tell the same failure again.
            m_count->setText(QStringLiteral("0"));
            return failure.message();
        }
    }
    // The grid is hidden while its rows are filled so it is not redrawn item by item.
    m_grid->setVisible(false);
    const int rows = static_cast<int>(listing.rows.size());
    m_grid->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        const DayRow& row = listing.rows[static_cast<size_t>(i)];
        const QStringList cells{QString(),    row.cardNo,   row.name,         row.period,
                                row.entryTime, row.exitTime, row.judgementText};
        for (int column = 0; column < kColumns; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The blank lead column is never painted, and a row with paint None keeps the default
            // background. For example, a Band row at i = 1 gets silver in columns 1 to 6.
            if (column >= 1 && row.paint != RowPaint::None)
                item->setBackground(colourOf(row.paint, i));
            if (column == 1)
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_grid->setItem(i, column, item);
        }
    }
    m_grid->setVisible(true);
    // The count is the listing's students figure, not the number of grid rows.
    m_count->setText(QString::number(listing.students));
    // A success ends the quiet period, so the next refresh failure is told again.
    m_refreshFailureTold = false;
    return std::nullopt;
}

void DayReviewWindow::refresh()
{
    // With either picker empty, nothing is listed and the grid is left as it stands.
    if (m_subject->currentText().isEmpty() || m_lesson->currentText().isEmpty())
        return;
    const std::optional<QString> failure = listDayGrid();
    // The refresh comes with every activation, the closing of its own message box included: a failure
    // is told once, until a refresh succeeds again, and the grid stays empty meanwhile.
    if (failure && !m_refreshFailureTold) {
        m_refreshFailureTold = true;
        platform::showMessage(*failure, kTitle);
    }
}

// The text is emptied both before and after the items go in, so the picker ends with no subject
// chosen and no text. Because eventFilter calls this on user focus, entering the picker also drops
// any typed subject.
void DayReviewWindow::loadSubjectList()
{
    m_subject->clear();
    m_subject->setEditText(QString());
    m_subject->addItems(SubjectItems(m_state.context));
    m_subject->setCurrentIndex(-1);
    m_subject->setEditText(QString());
}

void DayReviewWindow::fillLessonList()
{
    if (m_subject->currentText().isEmpty()) {
        platform::showMessage(kSubjectFirst, kTitle);
        // OtherFocusReason passes movedByUser, so when the focus arrives the subject picker's
        // handler reloads the subjects and empties the grid.
        m_subject->setFocus(Qt::OtherFocusReason);
        return;
    }
    guarded([this] {
        const QStringList items = LessonItems(m_state.context, subjectCode());
        // A subject without lessons leaves the list as it was.
        if (items.isEmpty())
            return;
        // The old lessons are replaced only once the new list is known to be non-empty; the picker
        // is then left with nothing chosen.
        m_lesson->clear();
        m_lesson->addItems(items);
        m_lesson->setCurrentIndex(-1);
        m_lesson->setEditText(QString());
    });
}

// A newly picked subject empties the grid and resets the order to "2". Moving the focus to the
// lesson picker fills its list through eventFilter, because OtherFocusReason passes movedByUser.
void DayReviewWindow::subjectPicked()
{
    initDayGrid();
    m_state.daySortOrder = QStringLiteral("2");
    m_lesson->setFocus(Qt::OtherFocusReason);
    // Without an active window the focus event does not come; the list is wanted either way.
    if (!m_lesson->hasFocus())
        fillLessonList();
}

void DayReviewWindow::lessonPicked()
{
    if (m_subject->currentText().isEmpty()) {
        platform::showMessage(kSubjectFirst, kTitle);
        return;
    }
    if (m_lesson->currentText().isEmpty()) {
        platform::showMessage(kSubjectFirst, kTitle);
        m_lesson->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A picked lesson is always listed in time order, whatever order was chosen before.
    m_state.daySortOrder = QStringLiteral("2");
    showDayGrid();
}

// rowClicked, addCard and revertLesson all go through this; the focus is put back in the picker
// that needs fixing.
std::optional<LessonKey> DayReviewWindow::checkedLesson()
{
    if (m_subject->currentText().isEmpty()) {
        platform::showMessage(kChooseSubject, kTitle);
        m_subject->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    const std::optional<LessonKey> lesson = LessonOf(subjectCode(), m_lesson->currentText());
    // A text that names no lesson (a bare date typed for the CSV) is asked for again.
    if (!lesson) {
        platform::showMessage(kEnterDate, kTitle);
        m_lesson->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return lesson;
}

// Only checks that both pickers hold text. A text that names no lesson passes, and listDayGrid
// then lists nothing for it.
void DayReviewWindow::showInOrder(const QString& order)
{
    if (m_subject->currentText().isEmpty()) {
        platform::showMessage(kChooseSubject, kTitle);
        m_subject->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_lesson->currentText().isEmpty()) {
        platform::showMessage(kEnterDate, kTitle);
        m_lesson->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The order is kept in the shared state, so refresh and the CSV export also use it.
    m_state.daySortOrder = order;
    showDayGrid();
}

void DayReviewWindow::openCorrectionDialog()
{
    // The dialog has no parent and reads m_state.correction when it is built, so the request must
    // be filled before this call. m_dialog is a QPointer and becomes empty only when the dialog
    // object is destroyed.
    auto* dialog = new AttendanceCorrectionDialog(m_state);
    m_dialog = dialog;
    connect(dialog, &QDialog::finished, this, [this] { refresh(); });
    dialog->show();
}

// Example: a row whose entry cell holds "○" gives entryTime "0:00:00" and so byHand true; a row
// with "9:05:00" gives false.
void DayReviewWindow::rowClicked(int row)
{
    const std::optional<LessonKey> lesson = checkedLesson();
    if (!lesson)
        return;
    auto cell = [this, row](int column) {
        const QTableWidgetItem* item = m_grid->item(row, column);
        return item ? item->text() : QString();
    };
    // A row without a card number opens nothing.
    if (cell(1).isEmpty())
        return;
    // The open dialog keeps the row it was opened for; it is brought forward instead.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    CorrectionRequest& request = m_state.correction;
    request.lesson = *lesson;
    request.addMode = false;
    request.cardNo = cell(1);
    request.name = cell(2);
    request.entryTime = timeForDialog(cell(4));
    request.exitTime = timeForDialog(cell(5));
    request.judgementText = cell(6);
    // byHand depends on the entry time alone. A row with no readable entry time is corrected with
    // the judgement picker instead of from times.
    request.byHand = request.entryTime == QStringLiteral("0:00:00");
    openCorrectionDialog();
}

// A card can be added only to a lesson that already has a stored row; that row's timeless flag
// decides whether the dialog judges by hand.
void DayReviewWindow::addCard()
{
    const std::optional<LessonKey> lesson = checkedLesson();
    if (!lesson)
        return;
    // read stays false when FirstLessonRow throws, because guarded ends the action at the failure
    // and has already told the user.
    LessonFirstRow first;
    bool read = false;
    guarded([&] {
        first = FirstLessonRow(m_state.context, *lesson);
        read = true;
    });
    if (!read)
        return;
    if (!first.exists) {
        platform::showMessage(QStringLiteral("追加することが出来ません"), kTitle);
        return;
    }
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // The card, name and times of the last click stay as they were; the dialog does not use them.
    CorrectionRequest& request = m_state.correction;
    request.lesson = *lesson;
    request.addMode = true;
    request.byHand = first.timeless;
    openCorrectionDialog();
}

// The confirmation comes before the checks, so an empty picker is reported only after the user has
// said yes.
void DayReviewWindow::revertLesson()
{
    if (!platform::askYesDefaultNo(QStringLiteral("上記のデータを認証前に戻します。"), kTitle))
        return;
    const std::optional<LessonKey> lesson = checkedLesson();
    if (!lesson)
        return;
    // A dialog still open on this lesson would write into rows that are no longer authenticated.
    if (m_dialog)
        m_dialog->close();
    // -1 survives only when RevertPeriod throws, so only a real count of zero gives the message
    // below. The grid is listed again in every case.
    int reverted = -1;
    guarded([&] { reverted = RevertPeriod(m_state.context, *lesson); });
    if (reverted == 0)
        platform::showMessage(QStringLiteral("先にデータを選択してください"), kTitle);
    showDayGrid();
}

void DayReviewWindow::exportCsv()
{
    if (m_subject->currentText().isEmpty()) {
        platform::showMessage(kChooseSubject, kTitle);
        m_subject->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The export takes a date typed into the lesson picker, not a listed lesson.
    const QString dateText = m_lesson->currentText().trimmed();
    // The date text must pass normalizeShortDate; the normalized form is what WriteDayCsv
    // receives.
    const std::optional<QString> date = platform::values::normalizeShortDate(dateText);
    if (dateText.isEmpty() || !date) {
        platform::showMessage(kEnterDate, kTitle);
        m_lesson->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The picker can hold text for which subjectCodeOf gives an empty code; that case gets its own
    // message.
    const QString subject = subjectCode();
    if (subject.isEmpty()) {
        platform::showMessage(QStringLiteral("科目を入力してください"), kTitle);
        m_subject->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        const QString path = common::askCsvSavePath(m_state.context.master, common::DayCsv);
        // An empty path ends the export without any message.
        if (path.isEmpty())
            return;
        // The folder is remembered before the file is written, so it is kept even when the writing
        // fails.
        common::SaveFolder(m_state.context.master, common::DayCsv, path);
        // The CSV follows the order last used for the grid, held in daySortOrder.
        WriteDayCsv(m_state.context, subject, *date, m_state.daySortOrder, path);
    } catch (const platform::Failure& failure) {
        // A failure in asking for the path, remembering the folder or writing is reported with the
        // ＣＳＶ prefix, and the success message is not shown.
        common::reportFailureAs(QStringLiteral("ＣＳＶ出力できません "), failure.message(), kTitle);
        return;
    }
    platform::showMessage(QStringLiteral("ＣＳＶ出力しました"), kTitle);
}

bool DayReviewWindow::event(QEvent* event)
{
    // Coming back to the window (the dialog closed) lists the lesson again.
    if (event->type() == QEvent::WindowActivate)
        refresh();
    // refresh runs before the base handler, which still sees every event.
    return QWidget::event(event);
}

// Reacts only to focus the user moved. Returning the base result lets the focus event reach the
// picker as usual.
bool DayReviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && movedByUser(event)) {
        if (watched == m_subject) {
            guarded([this] { loadSubjectList(); });
            // The grid is emptied even when loading the subjects fails.
            initDayGrid();
        } else if (watched == m_lesson) {
            fillLessonList();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A window whose start fails is deleted here. Once shown, it deletes itself when closed, so the
// returned pointer is not to be used after that.
DayReviewWindow* startDayroll(DayrollState& state)
{
    auto* window = new DayReviewWindow(state);
    if (!window->start()) {
        delete window;
        return nullptr;
    }
    window->show();
    return window;
}

} // namespace dayroll
