/*
 * Shows one student's subjects with their daily judgements, opened from the list through the
 * shared state's selected number. load re-reads the window start, shows the number and name, then
 * fills the grid using judgementMark. Rows of unregistered subjects are then painted red. The CSV
 * button exports the same student's rows. The card button opens the student's record card.
 */
#include "SubjectMarksWindow.h"
#include "common/ProgramLog.h"
#include "CsvSaving.h"
#include "MarksGrid.h"
#include "routines/SubjectMarks.h"
#include "routines/WindowDays.h"
#include "recordcard/windows/RecordCard.h"
#include "common/FolderMemory.h"
#include "common/ui/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pupilroll {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeScaledTitle;

SubjectMarksWindow::SubjectMarksWindow(PupilrollState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_number(makeLabel(QStringLiteral("fgno"), QString(), this)),
      m_name(makeLabel(QStringLiteral("fgname"), QString(), this)), m_grid(makeMarksGrid(this))
{
    setObjectName(QStringLiteral("出席確認個人"));
    // The title stays "Form1", while the object name identifies the view.
    setWindowTitle(QStringLiteral("Form1"));
    // Deleting on close emits destroyed, which re-enables the list.
    setAttribute(Qt::WA_DeleteOnClose);

    QLabel* title = makeScaledTitle(QStringLiteral("Label1"), QStringLiteral("出席確認(個人別）"), this, 3, 2);
    QPushButton* card = makeButton(QStringLiteral("Command1"), QStringLiteral("カルテ"), this);
    QPushButton* csv = makeButton(QStringLiteral("Command3"), QStringLiteral("CSV出力"), this);
    QPushButton* end = makeButton(QStringLiteral("Command2"), QStringLiteral("終了"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(card);
    top->addWidget(csv);
    top->addWidget(end);
    auto* student = new QHBoxLayout;
    student->addWidget(m_number);
    student->addWidget(m_name);
    student->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(student);
    layout->addWidget(m_grid);
    resize(1100, 500);

    connect(card, &QPushButton::clicked, this, &SubjectMarksWindow::showRecordCard);
    connect(csv, &QPushButton::clicked, this, &SubjectMarksWindow::exportCsv);
    // The list becomes usable again when this window is gone (see the list's click).
    connect(end, &QPushButton::clicked, this, &QWidget::close);
}

void SubjectMarksWindow::load()
{
    // The window is centred first, even when the load stops early.
    platform::CenterForm(this);
    try {
        // The start is read again rather than taken from the list, and it overwrites the shared
        // value.
        const std::optional<QDate> start = readWindowStart(m_state.context.attendance);
        if (!start) {
            platform::showMessage(kNoWindowMessage);
            return;
        }
        // The number and name are set only when a window start exists. Otherwise both labels stay
        // empty.
        m_number->setText(m_state.selectedStudentNo);
        m_name->setText(studentNameOf(m_state.context.master, m_state.selectedStudentNo));
        m_state.windowStart = *start;
        // The header is drawn before reading the subjects, and buildSubjectMarks draws it again
        // once rows exist.
        drawMarksHeader(m_grid, m_state.windowStart, QStringLiteral("科目"), QStringLiteral("　科目名"));
        buildSubjectMarks();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void SubjectMarksWindow::buildSubjectMarks()
{
    const std::vector<SubjectMarks> marks =
        loadSubjectMarks(m_state.context.master, m_state.context.attendance, m_state.selectedStudentNo);
    if (marks.empty()) {
        // With no subject rows, the list's no-update message is shown and the grid keeps only its
        // header.
        platform::showMessage(kNoSummaryRowsMessage);
        return;
    }
    drawMarksHeader(m_grid, m_state.windowStart, QStringLiteral("科目"), QStringLiteral("　科目名"));
    m_grid->setVisible(false);
    m_grid->setRowCount(kFirstDataRow + static_cast<int>(marks.size()));
    MarksRows rows(m_grid, &judgementMark);
    int row = kFirstDataRow;
    for (const SubjectMarks& subject : marks) {
        // The code column shows kamoku as read from the row. The CSV takes subjectCode.
        rows.fill(row, subject.subject, subject.subjectName, subject.days);
        // Aligned after fill, because fill replaced the item in column 1.
        m_grid->item(row, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
        // The red replaces both the banding and the mark colours on columns 1..33 of that row. The
        // texts stay.
        if (!subject.registered)
            paintRowRed(m_grid, row);
        ++row;
    }
    m_grid->setVisible(true);
}

void SubjectMarksWindow::exportCsv()
{
    // The view has its own folder slot and passes the student number stored when the view opened.
    saveCsv(m_state.context, m_state.windowStart, common::StudentSubjectCsv, [this](const QString& path) {
        return exportSubjectMarksCsv(m_state.context.master, m_state.context.attendance, m_state.windowStart,
                                     m_state.selectedStudentNo, path);
    });
}

void SubjectMarksWindow::showRecordCard()
{
    // The text must be longer than one character, so an empty label left by a stopped load opens
    // nothing.
    if (m_number->text().size() > 1)
        // The card stays open on its own when this view closes.
        recordcard::showRecordCard(m_state.context, m_number->text());
}

} // namespace pupilroll
