/*
 * Provides the starting window: it brings in touch data from a reader or from a chosen file and
 * lists the lessons already imported. showIntakeScreen builds, shows and centres the window, then
 * load() reads the reader settings and period times and fills the lesson list. A reader intake
 * runs through the replaceable ReaderFileService while a StatusLineProgress repaints the window,
 * and m_busy blocks re-entry, list refreshes and closing until it ends. A checked file hands over
 * to the ChosenFileImportWindow, and a clicked lesson row stores its date, period and subject in
 * the shared state before the authentication screen opens. In both cases the next window opens
 * before this one closes and deletes itself.
 */
#include "IntakeWindow.h"
#include "common/ProgramLog.h"
#include "Navigation.h"
#include "common/FolderMemory.h"
#include "common/PeriodTimesLoader.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include "platform/WindowPlacement.h"
#include "routines/ChosenFileImport.h"
#include "routines/LessonList.h"
#include "routines/ReaderIntake.h"
#include "routines/RollgateState.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rollgate {

namespace {

// Shown by load() when loadReaderSettings reports that no settings exist.
const QString kNoSettingsMessage = QStringLiteral("コントロールマスターが設定されていません");

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// The waiting message in the status line, and repaints while the intake waits on a reader.
class StatusLineProgress : public IntakeProgress {
public:
    // The timer starts at construction, so keepAlive calls in the first 50 ms do nothing.
    explicit StatusLineProgress(QLabel* status) : m_status(status) { m_sinceRepaint.start(); }
    void showStatus(const QString& text) override
    {
        m_status->setText(text);
        m_status->repaint();
    }
    void keepAlive() override
    {
        // Events are processed at most once per 50 ms: calls at 10, 30 and 60 ms let only the one
        // at 60 through, and the next one to pass comes at 110 ms or later.
        if (m_sinceRepaint.elapsed() < 50)
            return;
        m_sinceRepaint.restart();
        // The window's commands are disabled meanwhile, so only painting and timers get through to it.
        QCoreApplication::processEvents();
    }

private:
    // Not owned; the label belongs to the window and outlives this object, which exists only
    // during one intake call.
    QLabel* m_status;
    QElapsedTimer m_sinceRepaint;
};

} // namespace

IntakeWindow::IntakeWindow(RollgateState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_readers(std::make_unique<FtpReaderFileService>())
{
    setObjectName(QStringLiteral("出席データ取込"));
    setWindowTitle(QStringLiteral("出席データ取込・認証"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* title = makeLabel(QStringLiteral("Label5"), QStringLiteral("出席データ取込・認証"), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    layout->addWidget(makeLabel(QStringLiteral("Label2"), QStringLiteral("出席データを取込ます。接続を確認してください。"), this));
    auto* readerRow = new QHBoxLayout;
    readerRow->addWidget(makeLabel(QStringLiteral("Label6"), QStringLiteral("機種"), this));
    m_machine = new QLineEdit(this);
    m_machine->setObjectName(QStringLiteral("fip"));
    // Given in pixels, unlike the other sizes here, which are converted from twips.
    m_machine->setMaximumWidth(80);
    readerRow->addWidget(m_machine);
    readerRow->addWidget(makeLabel(QStringLiteral("Label8"), QStringLiteral("ip or 'usb'"), this));
    m_readerIntake = makeButton(QStringLiteral("Command1"), QStringLiteral("データ取込"), this);
    readerRow->addWidget(m_readerIntake);
    readerRow->addStretch();
    layout->addLayout(readerRow);
    m_status = makeLabel(QStringLiteral("Label1"), QString(), this);
    layout->addWidget(m_status);

    layout->addWidget(makeLabel(QStringLiteral("Label9"), QStringLiteral("出席データを指定ファイルより取り込みます。"), this));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(makeLabel(QStringLiteral("Label7"), QStringLiteral("ファイル"), this));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("Text1"));
    fileRow->addWidget(m_file, 1);
    m_browse = makeButton(QStringLiteral("Command3"), QStringLiteral("検索"), this);
    fileRow->addWidget(m_browse);
    m_fileIntake = makeButton(QStringLiteral("Command2"), QStringLiteral("データ取込"), this);
    fileRow->addWidget(m_fileIntake);
    layout->addLayout(fileRow);

    layout->addWidget(makeLabel(QStringLiteral("Label3"), QStringLiteral("取込済み出席データ一覧"), this));
    layout->addWidget(makeLabel(QStringLiteral("Label4"), QStringLiteral("認証を行うデータを選択してください"), this));
    // Six columns; onLessonClicked reads the date, period and subject from columns 1, 2 and 3, so
    // the column order must stay in step with refreshLessons.
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid, 1);

    auto* endRow = new QHBoxLayout;
    endRow->addStretch();
    m_end = makeButton(QStringLiteral("bt_end"), QStringLiteral("終了"), this);
    endRow->addWidget(m_end);
    layout->addLayout(endRow);
    resize(platform::twipsToPixels(9000, this), platform::twipsToPixels(8000, this));

    connect(m_machine, &QLineEdit::returnPressed, this, &IntakeWindow::onMachineNumberEntered);
    connect(m_readerIntake, &QPushButton::clicked, this, &IntakeWindow::onReaderIntake);
    connect(m_browse, &QPushButton::clicked, this, &IntakeWindow::onBrowse);
    connect(m_fileIntake, &QPushButton::clicked, this, &IntakeWindow::onChosenFileIntake);
    // The column is ignored: a click on any cell of a row opens that row's lesson.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { onLessonClicked(row); });
    common::ui::connectEndButton(m_end, this);
}

IntakeWindow::~IntakeWindow() = default;

void IntakeWindow::setReaderService(std::unique_ptr<ReaderFileService> service)
{
    // The previous service is destroyed here by the unique_ptr.
    m_readers = std::move(service);
}

void IntakeWindow::load()
{
    try {
        // This path skips LoadPeriodTimes and initLessonListGrid, so the grid keeps the six
        // header-less columns from the constructor.
        if (!loadReaderSettings(m_state)) {
            // The reader intake then works with empty settings; the list still fills on activation.
            platform::showMessage(kNoSettingsMessage);
            refreshLessons();
            return;
        }
        common::LoadPeriodTimes(m_state.context);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    initLessonListGrid();
    refreshLessons();
}

void IntakeWindow::initLessonListGrid()
{
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(6);
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral(" 日　付"), QStringLiteral("時限"),
                                       QStringLiteral("科目"), QStringLiteral("科目名"), QStringLiteral("人数")});
    // Each width is in twips and converted for this window's screen, column by column.
    const int widths[] = {150, 1100, 600, 900, 3000, 700}; // twips
    for (int column = 0; column < 6; ++column)
        m_grid->setColumnWidth(column, platform::twipsToPixels(widths[column], this));
}

void IntakeWindow::refreshLessons()
{
    std::vector<ImportedLesson> lessons;
    try {
        lessons = LoadImportedLessons(m_state.context);
    } catch (const platform::Failure& failure) {
        // Every window activation calls this, so the flag lets a failure that keeps recurring be
        // reported only once, until a load succeeds again.
        if (!m_listFailureTold) {
            m_listFailureTold = true;
            common::reportFailure(failure.message());
        }
        return;
    }
    m_listFailureTold = false;
    if (lessons.empty())
        return; // an emptied table leaves the list as it was
    // Painting stays off while the cells are rebuilt, so the grid repaints once and not for each
    // new item.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    // The row count is set to the exact number of lessons, which drops any rows left from a longer
    // earlier list.
    m_grid->setRowCount(static_cast<int>(lessons.size()));
    for (int row = 0; row < static_cast<int>(lessons.size()); ++row) {
        const ImportedLesson& lesson = lessons[static_cast<size_t>(row)];
        // Column 0 stays blank; the count is written as decimal text.
        const QStringList cells = {QString(), lesson.date, lesson.period, lesson.subject, lesson.subjectName,
                                   QString::number(lesson.count)};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    platform::paintAlternateRows(m_grid);
    m_grid->setUpdatesEnabled(true);
}

void IntakeWindow::onLessonClicked(int row)
{
    if (m_busy)
        return;
    const QTableWidgetItem* dateItem = m_grid->item(row, 1);
    const QString date = dateItem ? dateItem->text() : QString();
    // Rows whose date cell is missing, empty or not a valid date are ignored.
    if (date.isEmpty() || !platform::values::parseDate(date))
        return;
    const QTableWidgetItem* periodItem = m_grid->item(row, 2);
    const QTableWidgetItem* subjectItem = m_grid->item(row, 3);
    m_state.currentLessonDate = date;
    // A missing cell or non-numeric text gives period 0, since QString::toInt returns 0 when it
    // fails.
    m_state.context.currentPeriod = periodItem ? periodItem->text().toInt() : 0;
    m_state.currentLessonSubject = subjectItem ? subjectItem->text() : QString();
    // The authentication screen opens before this window closes, so the program always keeps a
    // window open.
    showAuthenticationScreen(m_state);
    close();
}

void IntakeWindow::onMachineNumberEntered()
{
    // Checked only when Return is pressed; leaving the box by Tab or click skips the check.
    if (isAcceptedMachineEntry(m_machine->text()))
        return;
    platform::showMessage(kBadMachineNumberMessage);
    m_machine->setFocus();
}

void IntakeWindow::setCommandsEnabled(bool enabled)
{
    // The status label is left enabled, so the progress messages stay readable during the intake.
    for (QWidget* control : std::initializer_list<QWidget*>{m_machine, m_readerIntake, m_file, m_browse,
                                                             m_fileIntake, m_grid, m_end})
        control->setEnabled(enabled);
}

void IntakeWindow::onReaderIntake()
{
    // One intake at a time: while it waits on a reader the window repaints but takes no command.
    if (m_busy)
        return;
    // The flag and the disabled controls are both undone after the call, including after a
    // reported Failure, because the catch does not rethrow.
    m_busy = true;
    setCommandsEnabled(false);
    // Lives only for this call, which is why the status label it borrows is not owned.
    StatusLineProgress progress(m_status);
    IntakeResult result;
    try {
        result = ImportReaderTouches(m_state, m_machine->text(), *m_readers, progress);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    setCommandsEnabled(true);
    m_busy = false;
    // Only these two outcomes act here; every other end leaves focus and the list as they were.
    if (result.end == IntakeEnd::BadMachineNumber)
        m_machine->setFocus();
    else if (result.end == IntakeEnd::Finished)
        refreshLessons();
}

void IntakeWindow::onBrowse()
{
    try {
        // The file dialog opens in the folder saved for intake files.
        const QString chosen = platform::dialogs().openFileName(
            QString(), common::GetSavedFolder(m_state.context.master, common::IntakeFile), QString());
        // A cancelled dialog still holds its previous choice.
        if (!chosen.isEmpty())
            m_lastChosenFile = chosen;
        m_file->setText(m_lastChosenFile);
        // The shown path is saved after every browse, a cancelled one included.
        common::SaveFolder(m_state.context.master, common::IntakeFile, m_file->text());
    } catch (const platform::Failure& failure) {
        // A failing dialog ends the click without a word; the reason is kept in the log.
        common::logFailure(failure.message());
    }
}

void IntakeWindow::onChosenFileIntake()
{
    if (m_busy)
        return;
    // A missing or absent file returns focus to the file box; a refused file leaves everything as
    // it is.
    switch (CheckIntakeFile(m_state, m_file->text())) {
    case FileCheckEnd::NoFileGiven:
    case FileCheckEnd::NoSuchFile:
        m_file->setFocus();
        break;
    case FileCheckEnd::Refused:
        break;
    case FileCheckEnd::Accepted:
        // The import window opens before this one closes, as with the authentication screen.
        showChosenFileImport(m_state);
        close();
        break;
    }
}

bool IntakeWindow::event(QEvent* event)
{
    // processEvents inside an intake can deliver activations, so the list is not reloaded until
    // the intake ends.
    if (event->type() == QEvent::WindowActivate && !m_busy)
        refreshLessons();
    return QWidget::event(event);
}

void IntakeWindow::closeEvent(QCloseEvent* event)
{
    // Closing in the middle of an intake would pull the window from under it.
    if (m_busy) {
        // Ignoring the event keeps the window open, so both the 終了 button and the frame's close
        // are refused while an intake runs.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

IntakeWindow* showIntakeScreen(RollgateState& state)
{
    auto* window = new IntakeWindow(state);
    window->show();
    platform::CenterForm(window);
    // load() runs after show() and centring, so a settings or list failure is reported over a
    // window already on screen.
    window->load();
    return window;
}

IntakeWindow* startRollgate(RollgateState& state)
{
    // The intake screen centres itself when it is shown; here only the connections are opened.
    if (!common::ui::runStartupFrame(nullptr, state.context, common::Needs::Both))
        return nullptr;
    return showIntakeScreen(state);
}

} // namespace rollgate
