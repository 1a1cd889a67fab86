/*
 * Shows the list window of every student's window days and works through the state that
 * pupilroll's windows share. load reads the window start into that state, draws the header and
 * fills the grid from loadStudentTable. A click on a data row stores that row's number in the
 * state and opens the subject view. The list stays disabled until that view is destroyed. The CSV
 * button re-reads the database through saveCsv using the stored window start.
 */
#include "StudentTableWindow.h"
#include "common/ProgramLog.h"
#include "CsvSaving.h"
#include "MarksGrid.h"
#include "SubjectMarksWindow.h"
#include "routines/StudentTable.h"
#include "routines/WindowDays.h"
#include "common/FolderMemory.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pupilroll {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeScaledTitle;

StudentTableWindow::StudentTableWindow(PupilrollState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_grid(makeMarksGrid(this))
{
    setObjectName(QStringLiteral("出席確認"));
    setWindowTitle(QStringLiteral("出席確認"));
    // Closing the window deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = makeScaledTitle(QStringLiteral("Label1"), QStringLiteral("pupilroll"), this, 3, 2);
    auto* hint =
        makeLabel(QStringLiteral("Label2"), QStringLiteral("明細をクリックすれば、学生の科目別状況が確認できます "), this);
    QPushButton* csv = makeButton(QStringLiteral("Command3"), QStringLiteral("CSV出力"), this);
    QPushButton* end = makeButton(QStringLiteral("Command2"), QStringLiteral("終了"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(csv);
    top->addWidget(end);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(hint);
    layout->addWidget(m_grid);
    resize(1100, 700);

    connect(csv, &QPushButton::clicked, this, &StudentTableWindow::exportCsv);
    common::ui::connectEndButton(end, this);
    // Any cell of a row opens the view, and the column is ignored.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { openSubjectView(row); });
}

void StudentTableWindow::load()
{
    try {
        // The start is stored in the shared state so the export and the subject view can use it.
        const std::optional<QDate> start = readWindowStart(m_state.context.attendance);
        // Without a start, the grid stays empty and windowStart keeps its old value. On a first
        // load that value is invalid, so the export refuses to run.
        if (!start) {
            platform::showMessage(kNoWindowMessage);
            return;
        }
        m_state.windowStart = *start;
        // The header is drawn before the rows are read, so the dates appear even when there are no
        // summary rows. buildStudentTable draws it again once rows exist.
        drawMarksHeader(m_grid, m_state.windowStart, QStringLiteral("学籍番号"), QStringLiteral("　氏　名"));
        buildStudentTable();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void StudentTableWindow::buildStudentTable()
{
    const StudentTable table = loadStudentTable(m_state.context.master, m_state.context.attendance);
    if (!table.hasSummaryRows) {
        platform::showMessage(kNoSummaryRowsMessage);
        return;
    }
    drawMarksHeader(m_grid, m_state.windowStart, QStringLiteral("学籍番号"), QStringLiteral("　氏　名"));
    // Hidden while the items are set and shown once afterwards, so the grid is not redrawn for
    // each item.
    m_grid->setVisible(false);
    // The rows are sized once, before fill places items into them.
    m_grid->setRowCount(kFirstDataRow + static_cast<int>(table.students.size()));
    // This is local, so its prepared cells are freed after the fill. The grid keeps its own
    // copies.
    MarksRows rows(m_grid, &dayStatusMark);
    int row = kFirstDataRow;
    for (const StudentDays& student : table.students)
        rows.fill(row++, student.number, student.name, student.days);
    m_grid->setVisible(true);
}

void StudentTableWindow::exportCsv()
{
    // The export re-reads the database with the window start stored at load.
    saveCsv(m_state.context, m_state.windowStart, common::StudentTableCsv, [this](const QString& path) {
        return exportStudentTableCsv(m_state.context.master, m_state.context.attendance, m_state.windowStart, path);
    });
}

void StudentTableWindow::openSubjectView(int row)
{
    // Header rows and rows without a number item open nothing.
    if (row < kFirstDataRow || !m_grid->item(row, 1))
        return;
    // The number reaches the view through the shared state, which the view reads at its load.
    m_state.selectedStudentNo = m_grid->item(row, 1)->text();
    // The view has no parent, so it opens as its own window and deletes itself on close.
    auto* view = new SubjectMarksWindow(m_state);
    // However the view closes, the list is usable again.
    connect(view, &QObject::destroyed, this, [this] { setEnabled(true); });
    // Disabled until the view's destroyed signal re-enables it.
    setEnabled(false);
    view->show();
    // The view is shown before load, so a load that finds no data leaves an empty view open.
    view->load();
}

StudentTableWindow* showStudentTable(PupilrollState& state)
{
    // Has no start-up frame and relies on connections that are already open.
    auto* window = new StudentTableWindow(state);
    window->show();
    window->load();
    return window;
}

StudentTableWindow* startPupilroll(PupilrollState& state)
{
    auto* window = new StudentTableWindow(state);
    // When the start-up frame reports failure, nothing is shown or loaded, and main exits with 1.
    if (!common::ui::keepIfStarted(window, state.context, common::Needs::Both))
        return nullptr;
    window->show();
    window->load();
    return window;
}

} // namespace pupilroll
