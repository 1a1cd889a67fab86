/*
 * Builds the start-up attendance review: a subject picker, a read-only student count, the order,
 * CSV, pattern-export and end buttons, and a 37-column grid with two header rows. Choosing a
 * subject first runs InitSubjectGrid, which writes the lesson month and day in rows 0 and 1 and
 * sets m_state.heldLessonCount. BuildSubjectGrid then writes one row per student in
 * m_state.reviewOrder, with marks, alternating bands and the rate. The order buttons change
 * m_state.reviewOrder and rebuild only the data rows. Clicking a student row stores the number and
 * name in m_state and calls m_openRecordCard, which defaults to recordcard::showRecordCard.
 */
#include "ReviewWindow.h"
#include "common/ProgramLog.h"
#include "Navigation.h"
#include "common/SubjectPicker.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "recordcard/windows/RecordCard.h"
#include "routines/SubjectCsv.h"
#include "routines/SubjectReview.h"
#include "routines/SubjrollState.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace subjroll {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;
using common::ui::makeTitle;

namespace {

const QString kChooseSubjectMessage = QStringLiteral("科目を選択してください");
const QString kNoLessonsMessage = QStringLiteral("授業がまだ行われていません");

// Column 0 is narrow, 1 holds the student number, 2 the name, lessons start at kFirstLessonColumn,
// and the rate sits at kRateColumn.
constexpr int kGridColumns = 37;
constexpr int kHeaderRows = 2;
constexpr int kFirstLessonColumn = 3;
constexpr int kRateColumn = 34;
// Widths are kept in twips and converted per widget by twipsToPixels.
constexpr int kLessonWidth = 300; // twips

const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
constexpr Qt::Alignment kLeftBottom = Qt::AlignLeft | Qt::AlignBottom;
constexpr Qt::Alignment kRightCentre = Qt::AlignRight | Qt::AlignVCenter;

// Creates the item on demand, so any cell can be given text or a background whether or not it was
// filled before; an existing item is reused.
QTableWidgetItem* cell(QTableWidget* grid, int row, int column)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}

void setCell(QTableWidget* grid, int row, int column, const QString& text, Qt::Alignment alignment)
{
    QTableWidgetItem* item = cell(grid, row, column);
    item->setText(text);
    item->setTextAlignment(alignment);
}

// Absence red; late, early leave and both yellow; present keeps the band.
std::optional<QColor> markColour(AttendanceMark mark)
{
    switch (mark) {
    case AttendanceMark::Absent:
        return kRed;
    case AttendanceMark::Late:
    case AttendanceMark::EarlyLeave:
    case AttendanceMark::LateAndEarly:
        return kYellow;
    // Any other mark returns nothing, so BuildSubjectGrid leaves that cell in its band colour.
    default:
        return std::nullopt;
    }
}

} // namespace

ReviewWindow::ReviewWindow(SubjrollState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_openRecordCard(recordcard::showRecordCard)
{
    setObjectName(QStringLiteral("出席確認"));
    setWindowTitle(QStringLiteral("出席確認"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("subjroll"), this);
    layout->addWidget(title);

    auto* top = new QHBoxLayout;
    top->addWidget(makeLabel(QStringLiteral("Label2"), QStringLiteral("科目"), this));
    m_subject = new QComboBox(this);
    m_subject->setObjectName(QStringLiteral("fkamoku"));
    m_subject->setMinimumWidth(platform::twipsToPixels(3000, this));
    top->addWidget(m_subject);
    top->addWidget(makeLabel(QStringLiteral("Label5"), QStringLiteral("人数"), this));
    m_count = makeLineEdit(QStringLiteral("fninsu"), this);
    m_count->setReadOnly(true);
    m_count->setMaximumWidth(platform::twipsToPixels(700, this));
    top->addWidget(m_count);
    auto* byNumber = makeButton(QStringLiteral("Command1"), QStringLiteral("番号順"), this);
    auto* byAttended = makeButton(QStringLiteral("Command4"), QStringLiteral("出率順"), this);
    auto* csv = makeButton(QStringLiteral("Command3"), QStringLiteral("CSV出力"), this);
    auto* patternExport = makeButton(QStringLiteral("Command5"), QStringLiteral("外部出力"), this);
    auto* end = makeButton(QStringLiteral("Command2"), QStringLiteral("終了"), this);
    for (QPushButton* button : {byNumber, byAttended, csv, patternExport, end})
        top->addWidget(button);
    top->addStretch();
    layout->addLayout(top);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_grid, 1);
    layout->addWidget(makeLabel(QStringLiteral("Label3"), QStringLiteral("氏名をクリックするとカルテが表示されます"), this));
    designGrid();
    resize(platform::twipsToPixels(14500, this), platform::twipsToPixels(8000, this));

    connect(m_subject, &QComboBox::activated, this, &ReviewWindow::onSubjectChosen);
    // onOrder casts these integers straight to ReviewOrder, so they must stay in step with that
    // enum.
    connect(byNumber, &QPushButton::clicked, this, [this] { onOrder(0); });
    connect(byAttended, &QPushButton::clicked, this, [this] { onOrder(1); });
    connect(csv, &QPushButton::clicked, this, &ReviewWindow::onSubjectCsv);
    connect(patternExport, &QPushButton::clicked, this, &ReviewWindow::onPatternExport);
    // The column is ignored: a click on any cell of a student row opens that student's card.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { onGridClicked(row); });
    common::ui::connectEndButton(end, this);
}

void ReviewWindow::designGrid()
{
    // Two header rows, a fixed column and one empty data row until a subject is chosen.
    m_grid->setColumnCount(kGridColumns);
    // Two header rows plus one blank data row, 3 in all; the blank row has no number, so
    // onGridClicked ignores it.
    m_grid->setRowCount(kHeaderRows + 1);
    for (int column = 0; column < kGridColumns; ++column)
        m_grid->setColumnWidth(column, platform::twipsToPixels(kLessonWidth, this));
}

void ReviewWindow::load()
{
    try {
        m_subject->clear();
        m_subject->addItems(common::LoadSubjectMasterList(m_state.context.master));
        // No subject is current after loading, so the grid is filled only once the user picks one
        // and activated fires.
        m_subject->setCurrentIndex(-1);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    // Each load starts again in number order, whatever order was used before.
    m_state.reviewOrder = ReviewOrder::ByNumber;
}

void ReviewWindow::onSubjectChosen()
{
    InitSubjectGrid();
    BuildSubjectGrid();
}

void ReviewWindow::InitSubjectGrid()
{
    // With an empty code the lesson headings are skipped, but the fixed headings below are still
    // written.
    const QString subject = common::subjectCodeOf(m_subject->currentText());
    // Removes every item but keeps the row count and the column widths.
    m_grid->clearContents();
    if (!subject.isEmpty()) {
        std::optional<LessonHeadings> headings;
        try {
            headings = loadLessonHeadings(m_state.context, subject);
        } catch (const platform::Failure& failure) {
            common::reportFailure(failure.message());
            return;
        }
        // No lessons: the held count drops to 0 and only the header rows remain. BuildSubjectGrid
        // still runs afterwards, and with a count of 0 it writes no marks and no rate.
        if (!headings) {
            m_state.heldLessonCount = 0;
            m_grid->setRowCount(kHeaderRows);
            platform::showMessage(kNoLessonsMessage);
            return;
        }
        // Rows 0 and 1 of each lesson column take that lesson's month and day, for lessons 0 to
        // kShownLessons - 1.
        for (int i = 0; i < kShownLessons; ++i) {
            const int column = kFirstLessonColumn + i;
            m_grid->setColumnWidth(column, platform::twipsToPixels(kLessonWidth, this));
            setCell(m_grid, 0, column, headings->lessons[i].month, kRightCentre);
            setCell(m_grid, 1, column, headings->lessons[i].day, kRightCentre);
        }
        // This count limits how many mark columns BuildSubjectGrid fills and whether it writes the
        // rate.
        m_state.heldLessonCount = headings->heldLessonCount;
    }
    m_grid->setColumnWidth(0, platform::twipsToPixels(300, this));
    m_grid->setColumnWidth(1, platform::twipsToPixels(1000, this));
    m_grid->setColumnWidth(2, platform::twipsToPixels(1400, this));
    m_grid->setColumnWidth(kRateColumn, platform::twipsToPixels(500, this));
    setCell(m_grid, 1, 1, QStringLiteral("学籍番号"), kLeftBottom);
    setCell(m_grid, 1, 2, QStringLiteral("　氏　名"), kLeftBottom);
    setCell(m_grid, 1, kRateColumn, QStringLiteral("出率"), kLeftBottom);
}

void ReviewWindow::BuildSubjectGrid()
{
    const QString subject = common::subjectCodeOf(m_subject->currentText());
    // Without a subject the grid keeps whatever data rows it had.
    if (subject.isEmpty())
        return;
    std::vector<ReviewRow> rows;
    try {
        rows = loadReviewRows(m_state.context, subject, m_state.reviewOrder, m_state.heldLessonCount);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    // The header rows stay; every data row is written afresh.
    for (int row = kHeaderRows; row < m_grid->rowCount(); ++row)
        for (int column = 0; column < kGridColumns; ++column)
            delete m_grid->takeItem(row, column);
    // The count is shown even when it is 0.
    m_count->setText(QString::number(rows.size()));
    if (rows.empty()) {
        m_grid->setRowCount(kHeaderRows);
        return;
    }
    // Repainting is held off while many cells are written and switched back on at the end; the
    // empty-list return above comes before this point, so it never leaves updates off.
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(static_cast<int>(rows.size()) + kHeaderRows);
    // Only lessons already held get marks, capped at the shown columns: with 5 held, columns 3 to
    // 7 are marked.
    const int marked = std::min(kShownLessons, m_state.heldLessonCount);
    for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
        const ReviewRow& data = rows[static_cast<size_t>(index)];
        const int row = kHeaderRows + index;
        setCell(m_grid, row, 1, data.number, kLeftBottom);
        setCell(m_grid, row, 2, data.name, kLeftBottom);
        // The band follows the grid row: the first data row, row 2, is white, row 3 silver, and so
        // on. Column 0 is never coloured.
        const QColor band = row % 2 == 0 ? kWhite : kSilver;
        for (int column = 1; column < kGridColumns; ++column)
            cell(m_grid, row, column)->setBackground(band);
        for (int i = 0; i < marked; ++i) {
            const AttendanceMark mark = data.marks[i];
            QTableWidgetItem* item = cell(m_grid, row, kFirstLessonColumn + i);
            item->setText(markText(mark));
            // Only an absence is aligned left-bottom; other marks keep the new item's default
            // alignment.
            if (mark == AttendanceMark::Absent)
                item->setTextAlignment(kLeftBottom);
            if (const auto colour = markColour(mark))
                item->setBackground(*colour);
        }
        // The rate cell stays empty when no lesson has been held.
        if (m_state.heldLessonCount != 0)
            setCell(m_grid, row, kRateColumn, reviewRateText(data, m_state.heldLessonCount), kRightCentre);
    }
    m_grid->setUpdatesEnabled(true);
}

bool ReviewWindow::subjectChosen()
{
    // Only the picker text is checked; there is no check that it names a subject in the list.
    if (!m_subject->currentText().isEmpty())
        return true;
    platform::showMessage(kChooseSubjectMessage);
    m_subject->setFocus();
    return false;
}

void ReviewWindow::onOrder(int order)
{
    if (!subjectChosen())
        return;
    m_state.reviewOrder = static_cast<ReviewOrder>(order);
    BuildSubjectGrid();
}

void ReviewWindow::onPatternExport()
{
    if (!subjectChosen())
        return;
    // The export window reads the subject from m_state, so the code must be stored before that
    // window is shown.
    m_state.selectedSubjectCode = common::subjectCodeOf(m_subject->currentText());
    showPatternExport(m_state);
}

void ReviewWindow::onSubjectCsv()
{
    try {
        // Unlike the order and export buttons, no subjectChosen check comes first; the picker text
        // is passed as it stands, even when empty.
        ExportSubjectCsv(m_state, m_subject->currentText());
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void ReviewWindow::onGridClicked(int row)
{
    // The header rows hold headings, not a student.
    if (row < kHeaderRows)
        return;
    const QTableWidgetItem* number = m_grid->item(row, 1);
    // A row whose number is missing or shorter than two characters, such as the blank row after
    // designGrid, opens nothing.
    if (!number || number->text().size() < 2)
        return;
    const QTableWidgetItem* name = m_grid->item(row, 2);
    m_state.selectedStudentNo = number->text();
    // A missing name cell is stored as an empty name.
    m_state.selectedStudentName = name ? name->text() : QString();
    m_openRecordCard(m_state.context, m_state.selectedStudentNo, this);
}

ReviewWindow* startSubjroll(SubjrollState& state)
{
    auto* window = new ReviewWindow(state);
    // When the start-up check fails, no window is loaded or shown and nullptr is returned.
    if (!common::ui::keepIfStarted(window, state.context, common::Needs::Both))
        return nullptr;
    window->load();
    window->show();
    return window;
}

} // namespace subjroll
