/*
 * Builds and runs the subject master window: a grid of every subject, an editor of four boxes, and
 * buttons for new, save, delete, file choice, import and transfer to the terminals. Each action
 * calls a subjlist routine through guarded. When the master changed, the grid is refilled with
 * fillGrid, and after a save or delete the editor is reset with startNewEntry. Clicking a grid row
 * loads that subject with its code locked, hides 新規 and shows 削除. startSubjlist builds the window,
 * lets the start-up check keep it, then loads and shows it.
 */
#include "SubjectMasterWindow.h"
#include "common/ui/FailureReport.h"
#include "common/FolderMemory.h"
#include "common/ui/Controls.h"
#include "common/ui/ImportFileChoice.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "routines/SubjectImport.h"
#include "routines/SubjectListTransfer.h"
#include "routines/SubjectMaster.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace subjlist {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;
using common::ui::makeTitle;

namespace {

// The background of the locked code box and of the alternate grid rows.
const QColor kSilver(192, 192, 192);

// Any database failure ends the action with its message; the window stays as it was.
void guarded(const std::function<void()>& action) { common::ui::runReportingFailure(action); }

} // namespace

SubjectMasterWindow::SubjectMasterWindow(common::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Subjlist"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("Subjlist"), this, 6);

    auto* choose = makeButton(QStringLiteral("Command2"), QStringLiteral("ファイル検索"), this);
    m_path = makeLineEdit(QStringLiteral("Text1"), this);
    auto* import = makeButton(QStringLiteral("Command3"), QStringLiteral("取込"), this);
    auto* transfer = makeButton(QStringLiteral("Command1"), QStringLiteral("端末に転送 "), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(choose);
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(import);
    fileRow->addWidget(transfer);

    m_code = makeLineEdit(QStringLiteral("fkmno"), this);
    m_name = makeLineEdit(QStringLiteral("fkmna"), this);
    m_planned = makeLineEdit(QStringLiteral("ftani"), this);
    m_minimum = makeLineEdit(QStringLiteral("fsaitei"), this);
    // The name box gets a minimum of 3000 twips converted to pixels, the same width as the grid's
    // name column.
    m_name->setMinimumWidth(platform::twipsToPixels(3000, this));
    auto* editor = new QGridLayout;
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"科目", m_code}, {"科目名", m_name}, {"授業回数", m_planned}, {"最低出席回数", m_minimum}};
    int row = 0;
    for (const auto& [label, edit] : fields) {
        editor->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        editor->addWidget(edit, row, 1);
        ++row;
    }

    auto* save = makeButton(QStringLiteral("bt_kosin"), QStringLiteral("登録 "), this);
    m_delete = makeButton(QStringLiteral("bt_del"), QStringLiteral("削除"), this);
    // A label that acts as a button: flat, so it reads as a label.
    m_new = makeButton(QStringLiteral("bt_act"), QStringLiteral("新規"), this);
    m_new->setFlat(true);
    auto* end = makeButton(QStringLiteral("bt_end"), QStringLiteral("終了"), this);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_new);
    actions->addStretch();
    actions->addWidget(save);
    actions->addWidget(m_delete);
    actions->addWidget(end);

    // Three columns: column 0 stays blank and unpainted, column 1 holds the code that
    // onGridClicked reads, and column 2 holds the name. The grid is read-only and selects one
    // whole row at a time.
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("科目"), QStringLiteral("科目名")});
    m_grid->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(0, platform::twipsToPixels(300, this));
    m_grid->setColumnWidth(1, platform::twipsToPixels(1000, this));
    m_grid->setColumnWidth(2, platform::twipsToPixels(3000, this));

    auto* right = new QVBoxLayout;
    right->addLayout(editor);
    right->addLayout(actions);
    right->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(fileRow);
    layout->addLayout(body, 1);

    // Enter in the name moves on to the planned number, and from there to the minimum; nowhere else.
    setTabOrder(m_code, m_name);
    setTabOrder(m_name, m_planned);
    setTabOrder(m_planned, m_minimum);
    auto* enter = new platform::EnterMovesFocus(this);
    m_name->installEventFilter(enter);
    m_planned->installEventFilter(enter);

    // The clicked column is ignored, so any cell of a row opens that row's subject.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int clicked, int) { onGridClicked(clicked); });
    connect(m_new, &QPushButton::clicked, this, &SubjectMasterWindow::onNew);
    connect(save, &QPushButton::clicked, this, &SubjectMasterWindow::onSave);
    connect(m_delete, &QPushButton::clicked, this, &SubjectMasterWindow::onDelete);
    connect(choose, &QPushButton::clicked, this, &SubjectMasterWindow::onChooseFile);
    connect(import, &QPushButton::clicked, this, &SubjectMasterWindow::onImport);
    connect(transfer, &QPushButton::clicked, this, &SubjectMasterWindow::onTransfer);
    common::ui::connectEndButton(end, this);
    resize(760, 520);
}

// startNewEntry only touches widgets, so it runs outside guarded; only the grid fill reaches the
// database.
void SubjectMasterWindow::load()
{
    startNewEntry(true);
    guarded([this] { fillGrid(); });
}

void SubjectMasterWindow::fillGrid()
{
    m_grid->hide();
    m_grid->setRowCount(0);
    const std::vector<SubjectRow> subjects = listSubjects(m_context.master);
    // Rows are sized to the list once and then filled by index, so grid row n shows the subject at
    // index n.
    m_grid->setRowCount(static_cast<int>(subjects.size()));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const SubjectRow& subject = subjects[static_cast<std::size_t>(row)];
        // Counted from 1 under the heading, the even rows are silver.
        const QColor colour = row % 2 == 1 ? kSilver : QColor(Qt::white);
        // The first cell stays empty. A null name shows as empty text.
        const QString cells[] = {QString(), subject.code, subject.name.toString()};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Only the code and name cells are coloured; column 0 keeps the default background.
            if (column > 0)
                item->setBackground(colour);
            m_grid->setItem(row, column, item);
        }
    }
    m_grid->show();
}

// The palette's Base colour marks a locked code: silver while read-only, white while editable.
void SubjectMasterWindow::setCodeEditable(bool editable)
{
    m_code->setReadOnly(!editable);
    QPalette palette = m_code->palette();
    palette.setColor(QPalette::Base, editable ? QColor(Qt::white) : kSilver);
    m_code->setPalette(palette);
}

// Resets the editor for a new subject: the code is unlocked, all four boxes are emptied and 削除 is
// hidden. 新規 shows only when asked; onDelete asks for it hidden.
void SubjectMasterWindow::startNewEntry(bool showNewLabel)
{
    setCodeEditable(true);
    for (QLineEdit* edit : {m_code, m_name, m_planned, m_minimum})
        edit->clear();
    m_delete->hide();
    m_new->setVisible(showNewLabel);
}

// The subject is read again by the code in column 1. If no row has that code, for instance one
// deleted since the grid was filled, the message is shown and the editor is left as it was.
void SubjectMasterWindow::onGridClicked(int row)
{
    const QTableWidgetItem* item = m_grid->item(row, 1);
    const QString code = item ? item->text() : QString();
    guarded([&] {
        const std::optional<SubjectRow> subject = findSubject(m_context.master, code);
        if (!subject) {
            platform::showMessage(kSubjectMissingMessage);
            return;
        }
        m_code->setText(subject->code);
        setCodeEditable(false);
        m_name->setText(subject->name.toString());
        // numberText shows a Null count as 0 and 12.0 as 12.
        m_planned->setText(numberText(subject->planned));
        m_minimum->setText(numberText(subject->minimum));
        m_new->hide();
        m_delete->show();
    });
}

// Clears the editor and unlocks the code without changing whether 削除 or 新規 is shown.
void SubjectMasterWindow::onNew()
{
    setCodeEditable(true);
    for (QLineEdit* edit : {m_code, m_name, m_planned, m_minimum})
        edit->clear();
}

void SubjectMasterWindow::onSave()
{
    guarded([this] {
        const SubjectFields fields{m_code->text(), m_name->text(), m_planned->text(), m_minimum->text()};
        // Each refusal has already been told by SaveSubject. Focus goes to the box at fault, and
        // the editor keeps what was typed.
        switch (SaveSubject(m_context.master, fields)) {
        case SaveEnd::PlannedBeyondRange:
            m_planned->setFocus();
            return;
        case SaveEnd::MinimumBeyondRange:
        case SaveEnd::MinimumAbovePlanned:
            m_minimum->setFocus();
            return;
        case SaveEnd::Stored:
            break;
        }
        // After a store, the editor is reset and the grid refilled before the message is shown,
        // and focus returns to the code box.
        startNewEntry(true);
        fillGrid();
        platform::showMessage(kSavedMessage);
        m_code->setFocus();
    });
}

void SubjectMasterWindow::onDelete()
{
    // The question comes before guarded, so answering no touches nothing. The code deleted is
    // whatever the code box holds.
    if (!platform::askYesDefaultNo(kDeleteQuestion))
        return;
    guarded([this] {
        DeleteSubject(m_context.master, m_code->text());
        // "新規" stays hidden until the next save.
        startNewEntry(false);
        fillGrid();
        platform::showMessage(kDeletedMessage);
        m_code->setFocus();
    });
}

void SubjectMasterWindow::onChooseFile()
{
    // The chooser fills m_path; nothing is read until 取込 is pressed.
    common::ui::chooseImportFile(m_path, m_context.master, common::SubjectImportFile, QStringLiteral("ファイル検索"));
}

// NoPath and Refused have already been told inside ImportSubjects. Only a successful import clears
// the path, refills the grid and then shows kImportedMessage, in that order.
void SubjectMasterWindow::onImport()
{
    guarded([this] {
        switch (ImportSubjects(m_context.master, m_path->text())) {
        case ImportEnd::NoPath:
            m_path->setFocus();
            break;
        case ImportEnd::Refused:
            break;
        case ImportEnd::Imported:
            m_path->clear();
            fillGrid();
            platform::showMessage(kImportedMessage);
            break;
        }
    });
}

void SubjectMasterWindow::onTransfer()
{
    // The report is dropped: TransferSubjectList tells the user the outcome itself and does not
    // change the master, so the grid stays as it is.
    guarded([this] { TransferSubjectList(m_context.master); });
}

// adjustSize runs before keepIfStarted. When that check refuses, nullptr comes back and neither
// load nor show runs.
SubjectMasterWindow* startSubjlist(common::AppContext& context)
{
    auto* window = new SubjectMasterWindow(context);
    window->adjustSize();
    // Subjlist works on the master database alone.
    if (!common::ui::keepIfStarted(window, context, common::Needs::MasterOnly))
        return nullptr;
    window->load();
    window->show();
    return window;
}

} // namespace subjlist
