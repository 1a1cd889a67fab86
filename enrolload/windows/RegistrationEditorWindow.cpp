/*
 * Builds the 履修修正 window and carries each user action to the RegistrationEditor routines: choosing
 * a subject rebuilds the grid, Enter or Tab in the number box shows the student's name, 追加 adds a
 * registration and reloads, a click on a 履修 cell drops or restores that one row in place, and keys
 * on the grid open a floating line editor over a score cell. The edited row lives in m_editedRow
 * from beginCellEdit until leaveEditor resets it to -1; initRegistrationGrid calls leaveEditor
 * first, so a rebuilt grid never keeps a stale row. Routine failures arrive as platform::Failure
 * and are reported while the window stays open.
 */
#include "RegistrationEditorWindow.h"
#include "common/ProgramLog.h"
#include "common/AppContext.h"
#include "common/SubjectPicker.h"
#include "common/ui/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "routines/RegistrationEditor.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace enrolload {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;
using common::ui::makeTitle;
using common::ui::named;

namespace {
// The score a registration had when the 履修 cell dropped it.
constexpr int kDroppedScoreRole = Qt::UserRole;
} // namespace

// Lays out the controls, hides the floating editor, and routes key presses of the number box, the
// grid and the editor through eventFilter; NoEditTriggers keeps the grid itself from editing, so
// all score typing goes through the floating editor.
RegistrationEditorWindow::RegistrationEditorWindow(common::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("履修修正"));
    setWindowTitle(QStringLiteral("履修マスター修正"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("履修マスター"), this);
    m_subject = named(new QComboBox(this), QStringLiteral("fkamoku"));
    m_subject->setMinimumWidth(platform::twipsToPixels(3000, this));
    m_gno = makeLineEdit(QStringLiteral("fgno"), this);
    m_gname = makeLineEdit(QStringLiteral("fgname"), this);
    auto* add = makeButton(QStringLiteral("bt_kosin"), QStringLiteral("追加"), this);
    auto* end = makeButton(QStringLiteral("bt_end"), QStringLiteral("終了"), this);
    // Five columns: an unlabelled first column, then number, name, 履修 mark and score, at the
    // indexes kNumberColumn, kRegisteredColumn and kScoreColumn.
    m_grid = named(new QTableWidget(0, 5, this), QStringLiteral("MSFlexGrid1"));
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The floating editor lies over the grid's cells, so it belongs to the grid's viewport.
    m_editor = named(new QLineEdit(m_grid->viewport()), QStringLiteral("Text1"));
    m_editor->hide();

    auto* fields = new QGridLayout;
    fields->addWidget(makeLabel(QStringLiteral("Label2"), QStringLiteral("科目"), this), 0, 0);
    fields->addWidget(m_subject, 0, 1, 1, 2);
    fields->addWidget(makeLabel(QStringLiteral("Label3"), QStringLiteral("学籍番号"), this), 1, 0);
    fields->addWidget(m_gno, 1, 1);
    fields->addWidget(makeLabel(QStringLiteral("Label4"), QStringLiteral("氏名"), this), 2, 0);
    fields->addWidget(m_gname, 2, 1);
    fields->addWidget(add, 2, 2);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(end);
    layout->addLayout(top);
    layout->addLayout(fields);
    layout->addWidget(
        makeLabel(QStringLiteral("Label5"), QStringLiteral("履修をはずすには、一覧の履修項目をクリックしてください。"), this));
    layout->addWidget(m_grid, 1);
    resize(platform::twipsToPixels(6500, this), platform::twipsToPixels(8000, this));

    m_gno->installEventFilter(this);
    m_grid->installEventFilter(this);
    m_editor->installEventFilter(this);
    // activated is emitted only for a user's choice, so the clear and setCurrentIndex in load do
    // not query a subject.
    connect(m_subject, &QComboBox::activated, this, &RegistrationEditorWindow::onSubjectChosen);
    connect(add, &QPushButton::clicked, this, &RegistrationEditorWindow::onAdd);
    connect(m_grid, &QTableWidget::cellClicked, this, &RegistrationEditorWindow::onCellClicked);
    connect(end, &QPushButton::clicked, this, &QWidget::close);
}

// A failing subject list is reported and the picker stays empty; the index is then set to -1 so no
// subject shows as chosen.
void RegistrationEditorWindow::load()
{
    m_subject->clear();
    try {
        m_subject->addItems(common::LoadSubjectMasterList(m_context.master));
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    m_subject->setCurrentIndex(-1);
    initRegistrationGrid();
    m_grid->setRowCount(1); // blank until a subject is chosen
}

// The code is taken from the picker's shown text on each call, so every routine works on whatever
// subject the picker shows at that moment.
QString RegistrationEditorWindow::subject() const
{
    return common::subjectCodeOf(m_subject->currentText());
}

// A subject not in Subjlist is told by ChooseSubject and puts the focus back on the picker with
// the grid as it was; otherwise the grid is rebuilt from the database.
void RegistrationEditorWindow::onSubjectChosen()
{
    try {
        if (!ChooseSubject(m_context.master, subject())) {
            m_subject->setFocus();
            return;
        }
        initRegistrationGrid();
        fillRegistrationGrid();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

// Headers and widths are set anew on every rebuild, after the editor is closed so that m_editedRow
// cannot point into the refilled grid.
void RegistrationEditorWindow::initRegistrationGrid()
{
    leaveEditor();
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(5);
    m_grid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("学籍番号"), QStringLiteral("氏名"), QStringLiteral("履修"), QStringLiteral("得点")});
    m_grid->horizontalHeaderItem(kNumberColumn)->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Widths are in twips and converted for this window's screen; e.g. 1300 twips is about 87
    // pixels at 96 dpi.
    const int widths[] = {300, 1300, 1500, 600, 600}; // twips
    for (int column = 0; column < 5; ++column)
        m_grid->setColumnWidth(column, platform::twipsToPixels(widths[column], this));
}

// Every listed row is a current registration, so each gets the 履修 mark; the grid is hidden while
// it fills and shown again once every item is set.
void RegistrationEditorWindow::fillRegistrationGrid()
{
    const std::vector<RegistrationListRow> rows = listRegistrations(m_context, subject());
    m_grid->setVisible(false);
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const RegistrationListRow& registration = rows[static_cast<size_t>(row)];
        const QStringList cells = {QString(), registration.gno, registration.name, kRegisteredMark, registration.score};
        // Registration rows count from 1: the 2nd, 4th, … are silver.
        const QColor colour = row % 2 == 1 ? QColor(192, 192, 192) : QColor(255, 255, 255);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            // The first column stays uncoloured.
            if (column > 0)
                item->setBackground(colour);
            m_grid->setItem(row, column, item);
        }
    }
    m_grid->setVisible(true);
}

void RegistrationEditorWindow::showStudentName()
{
    // name starts empty, so a case where the routine gives no name clears the name box; only a
    // missing subject leaves the box as it was.
    QString name;
    try {
        switch (ShowStudentName(m_context.master, subject(), m_gno->text(), name)) {
        case StudentCheck::NoSubject:
            m_subject->setFocus();
            break;
        case StudentCheck::NoNumber:
        case StudentCheck::NoStudent:
            m_gname->setText(name);
            m_gno->setFocus();
            break;
        case StudentCheck::Found:
            m_gname->setText(name);
            break;
        }
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

// The name box's text is the starting name; a new registration and one already stored both clear
// the boxes and reload the list, the latter after the routine has told the user.
void RegistrationEditorWindow::onAdd()
{
    QString name = m_gname->text();
    try {
        switch (AddRegistration(m_context, subject(), m_gno->text(), name)) {
        case AddEnd::NoSubject:
            m_subject->setFocus();
            return;
        case AddEnd::NoNumber:
            m_gno->setFocus();
            return;
        case AddEnd::NoStudent:
            m_gname->clear();
            m_gno->setFocus();
            return;
        case AddEnd::Added:
        case AddEnd::AlreadyRegistered:
            break;
        }
        m_gno->clear();
        m_gname->clear();
        initRegistrationGrid();
        fillRegistrationGrid();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

// Only clicks on the 履修 cell of a row with a student number act, and only with a subject chosen;
// the row is changed in place rather than reloaded, so a dropped row stays listed and a second
// click restores it.
void RegistrationEditorWindow::onCellClicked(int row, int column)
{
    if (column != kRegisteredColumn)
        return;
    QTableWidgetItem* number = m_grid->item(row, kNumberColumn);
    QTableWidgetItem* mark = m_grid->item(row, kRegisteredColumn);
    QTableWidgetItem* score = m_grid->item(row, kScoreColumn);
    if (!number || !mark || !score || number->text().isEmpty() || subject().isEmpty())
        return;
    try {
        // A dropped registration's score waits in its cell, so that restoring the registration stores it again.
        QVariant value = score->data(kDroppedScoreRole);
        const bool registered =
            ToggleRegistration(m_context.attendance, subject(), number->text(), mark->text() == kRegisteredMark, value);
        mark->setText(registered ? kRegisteredMark : QString());
        // After a drop the removed score is parked in the score cell's data; after a restore it is
        // cleared, since the database holds it again. E.g. dropping a row scored 80 blanks the
        // mark, keeps 80 shown and parked, and a second click restores the registration with 80.
        score->setData(kDroppedScoreRole, registered ? QVariant() : value);
        score->setText(scoreText(value));
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

// Only key presses are looked at. The number box always lets its key through, so Tab still moves
// the focus after the name is shown; grid keys that open the editor are consumed; editor keys are
// consumed only when handleEditorKey acts on them.
bool RegistrationEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_gno) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab)
            showStudentName();
        return false;
    }
    if (watched == m_grid) {
        // BeginCellEdit: a printable key starts the editor with that character; Enter, Backspace and the space
        // bar start it on the cell's text.
        const QString typed = key->text();
        const bool control = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                             || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Space;
        if (control)
            return beginCellEdit(QString(), true);
        // A printable character is any above the space other than DEL; e.g. typing 7 on a score
        // cell opens the editor holding 7, while arrow and function keys give empty text and reach
        // the grid.
        if (!typed.isEmpty() && typed.at(0).unicode() > 32 && typed.at(0) != QChar(0x7f))
            return beginCellEdit(typed, false);
        return false;
    }
    if (watched == m_editor)
        return handleEditorKey(key->key());
    return QWidget::eventFilter(watched, event);
}

// Returns false, leaving the key to the grid, unless the current cell is a score cell on a row
// with a student number. Enter, Backspace and space keep the cell's text with the cursor at its
// end; a typed character replaces it. The editor takes the cell's visible rectangle in the
// viewport.
bool RegistrationEditorWindow::beginCellEdit(const QString& typed, bool keepCellText)
{
    // Only a score cell of a registration row takes typing: a typed value is only ever a score.
    const int row = m_grid->currentRow();
    if (m_grid->currentColumn() != kScoreColumn || row < 0 || !m_grid->item(row, kNumberColumn)
        || m_grid->item(row, kNumberColumn)->text().isEmpty())
        return false;
    const QTableWidgetItem* cell = m_grid->item(row, kScoreColumn);
    m_editor->setText(keepCellText ? (cell ? cell->text() : QString()) : typed);
    m_editor->setGeometry(m_grid->visualItemRect(cell));
    m_editor->setCursorPosition(static_cast<int>(m_editor->text().size()));
    m_editedRow = row;
    m_editor->show();
    m_editor->setFocus();
    return true;
}

// Escape drops the typing, Enter stores it, Tab, Up and Down close the editor and move the current
// cell, and every other key is left to the line editor.
bool RegistrationEditorWindow::handleEditorKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        leaveEditor();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        storeScore();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Leaving the cell stores nothing; the editor goes, so that no later Enter lands on another cell.
        leaveEditor();
        // Pending events run so the hide and focus change of leaveEditor take effect before the
        // current cell moves.
        QCoreApplication::processEvents();
        moveCurrentCell(key);
        return true;
    default:
        return false;
    }
}

void RegistrationEditorWindow::storeScore()
{
    const QTableWidgetItem* number = m_grid->item(m_editedRow, kNumberColumn);
    // m_editedRow of -1, as left by a grid rebuild, gives no item, so the editor only closes.
    if (!number) {
        leaveEditor();
        return;
    }
    QString score;
    ScoreEnd end = ScoreEnd::NoRegistration;
    try {
        end = StoreScore(m_context.attendance, subject(), number->text(), m_editor->text(), score);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        // A database failure is reported and the editor stays open with its text.
        return;
    }
    if (end == ScoreEnd::NotANumber)
        return; // told; the editor keeps the text to correct
    // NoRegistration falls through: the cell keeps its text, the editor closes, and the current
    // cell still moves down.
    if (end == ScoreEnd::Stored)
        m_grid->item(m_editedRow, kScoreColumn)->setText(score);
    // The row is kept before leaveEditor resets m_editedRow to -1.
    const int row = m_editedRow;
    leaveEditor();
    QCoreApplication::processEvents();
    // On to the next row's score cell; on the last row the cell stays.
    if (row + 1 < m_grid->rowCount())
        m_grid->setCurrentCell(row + 1, kScoreColumn);
}

void RegistrationEditorWindow::leaveEditor()
{
    // m_editedRow is reset even when no editor is showing.
    m_editedRow = -1;
    if (!m_editor->isVisible())
        return;
    // The grid takes the focus first: a focused editor that hides would hand it on by Tab, moving the cell.
    m_grid->setFocus();
    m_editor->hide();
}

// Tab moves right and, from the last column, to the next row's number column, staying put on the
// last cell; Up and Down keep the column and stop at the first or last row.
void RegistrationEditorWindow::moveCurrentCell(int key)
{
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    const int lastColumn = m_grid->columnCount() - 1;
    if (key == Qt::Key_Tab) {
        if (column == lastColumn && row + 1 < m_grid->rowCount())
            m_grid->setCurrentCell(row + 1, kNumberColumn);
        else if (column < lastColumn)
            m_grid->setCurrentCell(row, column + 1);
    } else if (key == Qt::Key_Up) {
        if (row > 0)
            m_grid->setCurrentCell(row - 1, column);
    } else if (key == Qt::Key_Down) {
        if (row + 1 < m_grid->rowCount())
            m_grid->setCurrentCell(row + 1, column);
    }
}

} // namespace enrolload
