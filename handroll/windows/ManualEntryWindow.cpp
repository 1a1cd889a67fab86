/*
 * Runs the hand-entry window for one lesson's attendance, from choosing subject, date and period
 * through to authentication. dataset() seeds the lesson into the work table, and FillManualGrid()
 * lists it into the grid and into m_rows, whose index i always matches grid row i. The grid is
 * rebuilt on every window activation, so rows stored by the addition dialog show up on return. A
 * grid click either opens the photo window, or highlights the row and cycles and stores its
 * judgement. The photo window, the addition dialog and the lesson they work on are all passed
 * through the shared HandrollState.
 */
#include "ManualEntryWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/FailureReport.h"
#include "AdditionDialog.h"
#include "PhotoWindow.h"
#include "routines/ManualAuthentication.h"
#include "routines/ManualJudgement.h"
#include "common/SubjectPicker.h"
#include "common/PeriodTimesLoader.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include "platform/WindowPlacement.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

namespace handroll {

namespace {

// Also serves as the window's object name and as the title of every message box it shows.
const QString kTitle = QStringLiteral("handroll");
// Rows use white (odd), silver (even) or yellow (highlighted or flagged).
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kYellow(255, 255, 0);
// Grid column 0 stays blank, column 1 holds the student number, and columns 2 to 7 hold the row's
// other fields, in the order of the headings in InitManualGrid.
constexpr int kColumns = 8;
constexpr int kNameColumn = 2;
constexpr int kCodeColumn = 6;
constexpr int kTextColumn = 7;
// Upper bound on the period accepted by periodEntered and authenticate; the lower bound in both is
// 1.
constexpr int kHighestPeriod = 6;

// Runs one action of the window; a failing statement is told and ends the action.
bool guarded(const std::function<void()>& action) { return common::ui::runReportingFailure(action, kTitle); }

// A whole number typed into the period field; nullopt for empty text or text that is none.
std::optional<int> periodNumber(const QString& text) { return platform::values::toWholeNumber(text); }

} // namespace

// WA_DeleteOnClose deletes the window when it is closed. InitManualGrid leaves the grid hidden
// until a fill or a refresh shows it.
ManualEntryWindow::ManualEntryWindow(HandrollState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(kTitle);
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    InitManualGrid();
}

void ManualEntryWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(kTitle, this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = title->font();
    // Integer arithmetic, so a 9-point font becomes 13 points and a 10-point font becomes 15.
    titleFont.setPointSize(titleFont.pointSize() * 3 / 2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    m_subject = new QComboBox(this);
    m_subject->setObjectName(QStringLiteral("fkamoku"));
    m_subject->setEditable(true);
    // Typed text is never added as an item. The subject code is always derived from the current
    // text through subjectCodeOf.
    m_subject->setInsertPolicy(QComboBox::NoInsert);
    m_subject->setMinimumContentsLength(16);
    auto makeBox = [this](const QString& name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        return box;
    };
    m_date = makeBox(QStringLiteral("fymd"));
    m_period = makeBox(QStringLiteral("fjigen"));
    m_count = makeBox(QStringLiteral("fninsu"));
    // Filled only from the number of listed rows, or set to 0 when the subject has no
    // registrations.
    m_count->setReadOnly(true);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("科目"), this), 0, 0);
    fields->addWidget(m_subject, 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("日付 "), this), 1, 0);
    fields->addWidget(m_date, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("時限"), this), 1, 2);
    fields->addWidget(m_period, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("人数"), this), 2, 0);
    fields->addWidget(m_count, 2, 1);
    layout->addLayout(fields);

    auto* hint = new QLabel(QStringLiteral("氏名をクリックすると写真が表示され、判定をクリックすると欠席・遅刻･早退の順に"
                                           "状態がかわります　"),
                            this);
    hint->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(hint);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->hide();
    // Lets eventFilter see the grid lose focus, so the highlighted row can get its band colour
    // back.
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto makeButton = [this](const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        return button;
    };
    auto* add = makeButton(QStringLiteral("Command3"), QStringLiteral("追加"));
    auto* clear = makeButton(QStringLiteral("Command2"), QStringLiteral("データクリアー "));
    auto* authenticateButton = makeButton(QStringLiteral("Command1"), QStringLiteral("認証 "));
    auto* endButton = makeButton(QStringLiteral("bt_end"), QStringLiteral("終了"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(authenticateButton);
    buttons->addWidget(endButton);
    layout->addLayout(buttons);
    resize(900, 640);

    platform::EnterMovesFocus::install(this);
    // activated is emitted only for a choice the user makes, so the setEditText calls in start and
    // clearLesson do not trigger subjectPicked.
    connect(m_subject, &QComboBox::activated, this, [this](int) { subjectPicked(); });
    connect(m_period, &QLineEdit::returnPressed, this, &ManualEntryWindow::periodEntered);
    connect(m_grid, &QTableWidget::cellClicked, this, &ManualEntryWindow::gridClicked);
    connect(add, &QPushButton::clicked, this, &ManualEntryWindow::addStudent);
    connect(clear, &QPushButton::clicked, this, &ManualEntryWindow::clearLesson);
    connect(authenticateButton, &QPushButton::clicked, this, &ManualEntryWindow::authenticate);
    connect(endButton, &QPushButton::clicked, this, &ManualEntryWindow::end);
    common::ui::closeByFrameAsEndButton(this, endButton);
}

void ManualEntryWindow::start()
{
    // Period times are loaded outside guarded; only the two blocks below have their failures
    // reported and stopped here.
    common::LoadPeriodTimes(m_state.context);
    guarded([this] {
        m_subject->clear();
        m_subject->addItems(common::LoadSubjectMasterList(m_state.context.master));
        // After loading the list, no subject is shown as chosen unless the work table supplies one
        // below.
        m_subject->setEditText(QString());
    });
    m_date->setText(platform::Clock::today().toString(QStringLiteral("yyyy/MM/dd")));
    m_period->clear();

    // An unfinished lesson of the work table comes back as it was left.
    guarded([this] {
        // The first work row's lesson fills all three fields, so subject, date and period come
        // back as they were left.
        const std::vector<WorkRow> rows = readWorkRows(m_state.context.attendance);
        if (rows.empty())
            return;
        const LessonKey& lesson = rows.front().lesson;
        m_subject->setEditText(common::subjectPickerText(m_state.context.master, lesson.subject));
        m_date->setText(lesson.date);
        m_period->setText(QString::number(lesson.period));
    });
}

bool ManualEntryWindow::event(QEvent* event)
{
    // Activation covers the first show and every return from a message box, dialog or other
    // window, so the grid always shows the current work table.
    if (event->type() == QEvent::WindowActivate)
        refresh();
    return QWidget::event(event);
}

void ManualEntryWindow::refresh()
{
    // Clearing first also empties m_rows, so a fill that fails leaves no rows that clicks could
    // reach.
    InitManualGrid();
    // Closing a message box activates the window again: a work table that cannot be read is told once.
    try {
        FillManualGrid();
        // Reset after a successful fill, so a later failure is reported again.
        m_refreshFailureTold = false;
    } catch (const platform::Failure& failure) {
        // InitManualGrid hid the grid, so it must be shown again even after a failure.
        m_grid->setVisible(true);
        if (!m_refreshFailureTold) {
            m_refreshFailureTold = true;
            common::reportFailure(failure.message(), kTitle);
        }
    }
    // Any photo window open at the time is closed on each activation of this window.
    if (m_photo)
        m_photo->close();
}

void ManualEntryWindow::InitManualGrid()
{
    m_grid->setVisible(false);
    // clear() drops items and header items but keeps the dimensions, so the row count is reset and
    // the column count set explicitly.
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(kColumns);
    const QStringList headings{QString(),
                               QStringLiteral("学籍番号"),
                               QStringLiteral("氏名"),
                               QStringLiteral("カナ"),
                               QStringLiteral("出席時間"),
                               QStringLiteral("退席時間"),
                               QStringLiteral("判定"),
                               QStringLiteral("判定名")};
    // Widths are in twips and converted to pixels for this widget. For example, 1300 twips is
    // about 87 pixels at 96 dpi.
    const int widths[kColumns] = {300, 1300, 2000, 2000, 1200, 1200, 600, 1000};
    for (int column = 0; column < kColumns; ++column) {
        m_grid->setHorizontalHeaderItem(column, new QTableWidgetItem(headings[column]));
        m_grid->setColumnWidth(column, platform::twipsToPixels(widths[column], m_grid));
    }
    // With m_rows empty, gridClicked rejects every row until the next fill.
    m_rows.clear();
}

void ManualEntryWindow::FillManualGrid()
{
    // With no subject there is nothing to list, and the grid is shown empty.
    if (m_subject->currentText().isEmpty()) {
        m_grid->setVisible(true);
        return;
    }
    // This early return and the next two move focus to the invalid field and do not change whether
    // the grid is visible.
    if (common::subjectCodeOf(m_subject->currentText()).isEmpty()) {
        m_subject->setFocus();
        return;
    }
    if (!platform::values::parseDate(m_date->text())) {
        m_date->setFocus();
        return;
    }
    if (!platform::values::isNumber(m_period->text())) {
        m_period->setFocus();
        return;
    }
    // The listing comes from the work table itself; the three fields above only decide whether a
    // listing is done.
    std::vector<ManualGridRow> rows = listManualLesson(m_state.context.master, m_state.context.attendance);
    m_grid->setRowCount(0);
    m_rows.clear();
    if (rows.empty()) {
        m_grid->setVisible(true);
        return;
    }
    const int n = static_cast<int>(rows.size());
    m_grid->setRowCount(n);
    // The count is written only when there are rows; with none, the previous text stays.
    m_count->setText(QString::number(n));
    for (int i = 0; i < n; ++i) {
        const ManualGridRow& row = rows[static_cast<size_t>(i)];
        const QStringList cells{row.studentNo, row.name, row.kana, row.entry, row.exit, row.code, row.text};
        // Column 0 gets an item with no text. paintRow skips this column.
        m_grid->setItem(i, 0, new QTableWidgetItem);
        for (int column = 1; column < kColumns; ++column)
            m_grid->setItem(i, column, new QTableWidgetItem(cells[column - 1]));
        // Grid row i + 1 counted from the header: the even ones are silver.
        paintRow(i + 1, restingColour(i + 1, kSilver));
    }
    // Kept after the grid is filled, so that m_rows[i] is the lesson row behind grid row i when
    // gridClicked stores a judgement.
    m_rows = std::move(rows);
    m_grid->setVisible(true);
}

QColor ManualEntryWindow::restingColour(int gridRow, const QColor& evenBand) const
{
    // gridRow is numbered from the header, so grid row 3 reads table row 2. A row that has no item
    // gets its band colour.
    const QTableWidgetItem* code = m_grid->item(gridRow - 1, kCodeColumn);
    if (code && manualRowPaint(code->text()) == ManualRowPaint::Flagged)
        return kYellow;
    // For example, gridRow 2 gets evenBand and gridRow 3 gets white, unless its judgement is
    // flagged.
    return gridRow % 2 == 0 ? evenBand : kWhite;
}

void ManualEntryWindow::paintRow(int gridRow, const QColor& colour)
{
    // Row 0 is the header row; a row the grid no longer has is left alone.
    const int row = gridRow - 1;
    if (row < 0 || row >= m_grid->rowCount())
        return;
    // Column 0 is left unpainted.
    for (int column = 1; column < kColumns; ++column)
        if (QTableWidgetItem* item = m_grid->item(row, column))
            item->setBackground(colour);
}

// The checks run in this order: subject code, period, date present, date valid. Each failure moves
// focus and returns 1.
int ManualEntryWindow::dataset()
{
    const QString code = common::subjectCodeOf(m_subject->currentText());
    if (code.isEmpty()) {
        m_subject->setFocus();
        return 1;
    }
    const std::optional<int> period = periodNumber(m_period->text());
    // Only a missing or zero period is rejected here; for example "7" passes, though periodEntered
    // would refuse it.
    if (!period || *period == 0) {
        m_period->setFocus();
        return 1;
    }
    if (m_date->text().isEmpty()) {
        m_period->setFocus();
        return 1;
    }
    // Rows seeded under text that is no date could never be authenticated.
    const std::optional<QString> date = platform::values::normalizeShortDate(m_date->text());
    if (!date) {
        m_date->setFocus();
        return 1;
    }
    guarded([&] {
        // If the lesson was already authenticated, the grid is reset whether it was cleared or
        // kept. A failure is reported by guarded, and the method still returns 0.
        const SeedOutcome outcome = seedManualLesson(m_state.context.attendance, LessonKey{*date, *period, code});
        if (outcome == SeedOutcome::AuthenticatedCleared || outcome == SeedOutcome::AuthenticatedKept)
            InitManualGrid();
    });
    return 0;
}

void ManualEntryWindow::subjectPicked()
{
    const QString code = common::subjectCodeOf(m_subject->currentText());
    guarded([&] {
        // With no registrations the count shows 0 at once; otherwise it waits for the fill.
        if (registrationCount(m_state.context.attendance, code) == 0)
            m_count->setText(QStringLiteral("0"));
        // The grid is filled only when dataset accepted the inputs.
        if (dataset() != 1)
            FillManualGrid();
    });
}

void ManualEntryWindow::periodEntered()
{
    const std::optional<int> period = periodNumber(m_period->text());
    // Empty text, "0", "7" or a non-number all get the message and keep focus in the field.
    if (!period || *period < 1 || *period > kHighestPeriod) {
        platform::showMessage(QStringLiteral("時限を正しく入力してください"), kTitle);
        m_period->setFocus();
        return;
    }
    // The result is ignored; FillManualGrid checks the same fields again before listing.
    dataset();
    guarded([this] { FillManualGrid(); });
}

void ManualEntryWindow::gridClicked(int row, int column)
{
    guarded([&] {
        // The work table is read again on each click, so clicks do nothing once the lesson has
        // been cleared or authenticated.
        if (readWorkRows(m_state.context.attendance).empty())
            return;
        // Checks against m_rows, not the grid, so m_rows[row] below is always valid.
        if (row < 0 || row >= static_cast<int>(m_rows.size()))
            return;
        // Highlighting is numbered from the header row 0, like m_highlightedRow.
        const int gridRow = row + 1;
        if (column == kNameColumn) {
            // Set before PhotoWindow is built, because its constructor reads both values from the
            // state.
            m_state.photoStudentNo = m_grid->item(row, 1)->text();
            m_state.photoStudentName = m_grid->item(row, kNameColumn)->text();
            // Only one photo window exists at a time. QPointer becomes null once a closed window
            // is deleted.
            if (m_photo)
                m_photo->close();
            m_photo = new PhotoWindow(m_state);
            m_photo->show();
            return;
        }
        // The previous row gets its resting colour back. For the first click, m_highlightedRow 0
        // makes this do nothing.
        paintRow(m_highlightedRow, restingColour(m_highlightedRow, kSilver));
        paintRow(gridRow, kYellow);
        m_highlightedRow = gridRow;
        // Only a click in the judgement column cycles and stores the judgement; other columns only
        // highlight.
        if (column != kCodeColumn)
            return;

        const std::optional<ManualJudgementCells> next = nextManualJudgement(m_grid->item(row, kCodeColumn)->text());
        // With no next judgement the cells stay as they are, but they are still stored below.
        if (next) {
            m_grid->item(row, kCodeColumn)->setText(next->code);
            m_grid->item(row, kTextColumn)->setText(next->text);
        }
        const ManualGridRow& listed = m_rows[static_cast<size_t>(row)];
        // Stores the cells as now shown, under the lesson of the listed row and the row's student
        // number. A false result only shows the message, and the grid keeps the new text.
        if (!storeManualJudgement(m_state.context.attendance, listed.lesson, m_grid->item(row, 1)->text(),
                                  m_grid->item(row, kCodeColumn)->text(), m_grid->item(row, kTextColumn)->text()))
            platform::showMessage(QStringLiteral("エラー0001"), kTitle);
    });
}

bool ManualEntryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the grid gives the current row back its band colour.
    if (watched == m_grid && event->type() == QEvent::FocusOut) {
        // With no current row, currentRow() is -1, so gridRow is 0 and paintRow does nothing.
        const int gridRow = m_grid->currentRow() + 1;
        // Here even rows get the palette's button colour instead of silver.
        paintRow(gridRow, restingColour(gridRow, palette().color(QPalette::Button)));
    }
    return QWidget::eventFilter(watched, event);
}

void ManualEntryWindow::clearLesson()
{
    // The default answer is No; declining leaves everything unchanged.
    if (!platform::askYesDefaultNo(QStringLiteral("データをクリアーしますか？"), kTitle))
        return;
    // If clearing fails, the fields and grid are kept as they were.
    if (!guarded([this] { clearManualLesson(m_state.context.attendance); }))
        return;
    InitManualGrid();
    m_grid->setVisible(true);
    // Resets the fields for the next lesson. Focus goes to the subject.
    m_subject->setEditText(QString());
    m_period->clear();
    m_subject->setFocus();
}

void ManualEntryWindow::addStudent()
{
    const QString code = common::subjectCodeOf(m_subject->currentText());
    // Date is checked first, then subject. The period is optional: text that is no number is
    // handed on as 0.
    if (!platform::values::parseDate(m_date->text())) {
        platform::showMessage(QStringLiteral("日付を入力してください"), kTitle);
        m_date->setFocus();
        return;
    }
    if (code.isEmpty()) {
        platform::showMessage(QStringLiteral("科目を入力してください"), kTitle);
        m_subject->setFocus();
        return;
    }
    // The dialog reads this lesson from the state when OK is pressed, so the values must be set
    // before it is shown.
    m_state.manualLessonDate = m_date->text();
    m_state.manualLessonSubject = code;
    m_state.manualLessonPeriod = periodNumber(m_period->text()).value_or(0);
    // A dialog closed a moment ago may still wait for its deletion: the next opening starts afresh.
    if (!m_addition || !m_addition->isVisible())
        m_addition = new AdditionDialog(m_state);
    // A dialog that is already visible is brought to the front instead of being replaced.
    m_addition->show();
    m_addition->raise();
    m_addition->activateWindow();
}

void ManualEntryWindow::authenticate()
{
    // Asks for confirmation before any field is checked.
    if (!platform::askYes(QStringLiteral("認証しますか？"), kTitle))
        return;
    if (m_subject->currentText().isEmpty()) {
        platform::showMessage(QStringLiteral("科目を選択してください"), kTitle);
        m_subject->setFocus();
        return;
    }
    // Normalised the same way as in dataset, so the key matches the seeded rows.
    const std::optional<QString> date = platform::values::normalizeShortDate(m_date->text());
    if (!date) {
        platform::showMessage(QStringLiteral("日付を入力してください"), kTitle);
        m_date->setFocus();
        return;
    }
    const std::optional<int> period = periodNumber(m_period->text());
    if (!period) {
        platform::showMessage(QStringLiteral("時限を入力してください"), kTitle);
        m_period->setFocus();
        return;
    }
    if (*period < 1 || *period > kHighestPeriod) {
        platform::showMessage(QStringLiteral("時限は1～6を入力してください"), kTitle);
        m_period->setFocus();
        return;
    }
    const LessonKey lesson{*date, *period, common::subjectCodeOf(m_subject->currentText())};
    // Any outcome other than Completed leaves the window and the work table as they are.
    if (authenticateManualLesson(m_state.context.attendance, lesson) != ManualAuthenticationOutcome::Completed)
        return;
    InitManualGrid();
    m_grid->setVisible(true);
    m_subject->setEditText(QString());
    m_period->clear();
    m_subject->setFocus();
}

void ManualEntryWindow::end()
{
    // Hands control back to the launcher before the other windows are closed.
    common::ui::endToLauncher(this);
    // handroll ends at once, whatever other window of it is open.
    if (m_addition)
        m_addition->close();
    if (m_photo)
        m_photo->close();
    // Ends the event loop even if other top-level windows are still open.
    QCoreApplication::quit();
}

ManualEntryWindow* startHandroll(HandrollState& state)
{
    auto* window = new ManualEntryWindow(state);
    // If the start fails, nothing is returned and start() is never run.
    if (!common::ui::keepIfStarted(window, state.context, common::Needs::Both))
        return nullptr;
    // start() reads through the connections, so it runs only after keepIfStarted has succeeded.
    window->start();
    window->show();
    return window;
}

} // namespace handroll
