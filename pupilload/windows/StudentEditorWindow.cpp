/*
 * Editor window over 学生マスター, with a read-only list, ten entry boxes, and save and delete buttons.
 * It works in two modes. In new-entry mode the number box is writable and white, the label reads
 * "新規" and delete is hidden. In edit mode, entered by clicking a list row, the number box is
 * read-only and silver and delete is shown. The mode exists only as m_gno's read-only flag, which
 * onSave passes to SaveStudent. After a save or delete the boxes return to new-entry mode and the
 * list is rebuilt, and every database call catches and reports platform::Failure.
 */
#include "StudentEditorWindow.h"
#include "common/ProgramLog.h"
#include "common/AppContext.h"
#include "common/ui/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "routines/StudentMaster.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pupilload {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;
using common::ui::makeTitle;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);

void paintBox(QLineEdit* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    // Only the Base role changes, which is the background of the text area; the text colour is
    // kept.
    box->setPalette(palette);
}

} // namespace

StudentEditorWindow::StudentEditorWindow(common::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("学生マスター修正"));
    setWindowTitle(QStringLiteral("学生マスター修正"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("学生マスター"), this);

    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* fields = new QGridLayout;
    int row = 0;
    const auto addField = [&](const QString& labelName, const QString& caption, const QString& boxName) {
        auto* box = makeLineEdit(boxName, this);
        auto* label = makeLabel(labelName, caption, this);
        fields->addWidget(label, row, 0);
        fields->addWidget(box, row, 1);
        ++row;
        return box;
    };
    m_gno = addField(QStringLiteral("Label3"), QStringLiteral("学籍番号"), QStringLiteral("fgno"));
    m_mode = makeLabel(QStringLiteral("bt_act"), QString(), this);
    // The mode label sits in column 2 of row 0, beside the number box, and does not advance the
    // row counter.
    fields->addWidget(m_mode, 0, 2);
    m_gname = addField(QStringLiteral("Label4"), QStringLiteral("氏名"), QStringLiteral("fGname"));
    m_gkna = addField(QStringLiteral("Label5"), QStringLiteral("カナ"), QStringLiteral("fGkna"));
    // The spare field's caption is itself a box: Enter stores what is typed as 期.yobin.
    m_caption = makeLineEdit(QStringLiteral("fyobi1n"), this);
    paintBox(m_caption, kSilver);
    m_yobi1 = makeLineEdit(QStringLiteral("fyobi1"), this);
    // The caption box takes the label column, so the row counter is advanced here by hand instead
    // of through addField.
    fields->addWidget(m_caption, row, 0);
    fields->addWidget(m_yobi1, row, 1);
    ++row;
    m_mailadd = addField(QStringLiteral("Label2"), QStringLiteral("メールアドレス学生 "), QStringLiteral("fmailadd"));
    m_mailaddo1 = addField(QStringLiteral("Label7"), QStringLiteral("メールアドレス父兄1 "), QStringLiteral("fmailaddo1"));
    m_mailaddo2 = addField(QStringLiteral("Label8"), QStringLiteral("メールアドレス父兄2 "), QStringLiteral("fmailaddo2"));
    m_gakunen = addField(QStringLiteral("Label9"), QStringLiteral("学年"), QStringLiteral("fgakunen"));
    m_gakubu = addField(QStringLiteral("Label10"), QStringLiteral("学部"), QStringLiteral("fgakubu"));
    m_gakka = addField(QStringLiteral("Label11"), QStringLiteral("学科 "), QStringLiteral("fgakka"));
    // Stretching the row after the last field keeps the fields packed at the top.
    fields->setRowStretch(row, 1);

    m_save = makeButton(QStringLiteral("bt_kosin"), QStringLiteral("登録 "), this);
    m_delete = makeButton(QStringLiteral("bt_del"), QStringLiteral("削除"), this);
    auto* end = makeButton(QStringLiteral("bt_end"), QStringLiteral("終了"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(end);

    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(fields);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(body, 1);
    resize(platform::twipsToPixels(13000, this), platform::twipsToPixels(7000, this));

    // The Enter chain runs through the entry fields to the save button.
    const QList<QWidget*> chain = {m_gno,       m_gname,     m_gkna,    m_yobi1,  m_mailadd, m_mailaddo1,
                                   m_mailaddo2, m_gakunen,   m_gakubu,  m_gakka,  m_save,    m_delete,
                                   end,         m_caption,   m_grid};
    // Each adjacent pair is linked, so the caption and the grid come last and are reached only
    // after the buttons.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain.at(i), chain.at(i + 1));
    platform::EnterMovesFocus::install(this);

    // The clicked column is ignored: a click anywhere on a row loads that row's student.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int clicked, int) { onStudentClicked(clicked); });
    connect(m_save, &QPushButton::clicked, this, &StudentEditorWindow::onSave);
    connect(m_delete, &QPushButton::clicked, this, &StudentEditorWindow::onDelete);
    connect(m_caption, &QLineEdit::returnPressed, this, &StudentEditorWindow::onCaptionEntered);
    connect(end, &QPushButton::clicked, this, &QWidget::close);

    enterNewEntryMode();
    m_delete->setVisible(true); // only right after opening
}

void StudentEditorWindow::load()
{
    try {
        const std::optional<QString> caption = readSpareFieldCaption(m_context.master);
        // Without a settings row the grid is never initialised, so it keeps the constructor's zero
        // rows and unlabelled headers.
        if (!caption)
            return; // told; the list stays empty
        m_caption->setText(*caption);
        initStudentGrid();
        fillStudentGrid();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void StudentEditorWindow::refreshList()
{
    try {
        initStudentGrid();
        fillStudentGrid();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void StudentEditorWindow::initStudentGrid()
{
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(4);
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("学籍番号"), QStringLiteral("氏　名"), QStringLiteral("メルアド")});
    m_grid->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The widths of the four columns in list order; the first is the blank column.
    const int widths[] = {300, 1300, 1500, 3100}; // twips
    for (int column = 0; column < 4; ++column)
        m_grid->setColumnWidth(column, platform::twipsToPixels(widths[column], this));
}

void StudentEditorWindow::fillStudentGrid()
{
    // The students are fetched before the grid is hidden, so if this call fails the grid stays
    // visible with the headers from initStudentGrid and no rows.
    const std::vector<StudentListRow> students = listStudents(m_context.master);
    m_grid->setVisible(false);
    m_grid->setRowCount(static_cast<int>(students.size()));
    for (int row = 0; row < static_cast<int>(students.size()); ++row) {
        const StudentListRow& student = students[static_cast<size_t>(row)];
        // Column 0 stays blank, and column 1 holds the number that onStudentClicked reads back.
        const QStringList cells = {QString(), student.gno, student.gname, student.mailadd};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    platform::paintAlternateRows(m_grid);
    m_grid->setVisible(true);
}

void StudentEditorWindow::onStudentClicked(int row)
{
    const QTableWidgetItem* item = m_grid->item(row, 1);
    // A row without an item in column 1 is ignored, and the mode does not change.
    if (!item)
        return;
    try {
        // The student is re-read from the database, so the boxes show stored values even if the
        // list is stale. If the number is gone, the user is told and the boxes and mode stay as
        // they were.
        const std::optional<StudentRecord> student = LoadStudent(m_context.master, item->text());
        if (!student)
            return;
        m_gno->setText(student->gno);
        m_gname->setText(student->gname);
        m_gkna->setText(student->gkna);
        m_yobi1->setText(student->yobi1);
        m_mailadd->setText(student->mailadd);
        m_mailaddo1->setText(student->mailaddo1);
        m_mailaddo2->setText(student->mailaddo2);
        m_gakunen->setText(student->gakunen);
        m_gakubu->setText(student->gakubucd);
        m_gakka->setText(student->gakkacd);
        enterEditMode();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

StudentRecord StudentEditorWindow::boxes() const
{
    // The order must match StudentRecord's fields, because this is positional aggregate
    // initialisation.
    return StudentRecord{m_gno->text(),       m_gname->text(),   m_gkna->text(),   m_yobi1->text(),
                         m_mailadd->text(),   m_mailaddo1->text(), m_mailaddo2->text(), m_gakunen->text(),
                         m_gakubu->text(),    m_gakka->text()};
}

void StudentEditorWindow::onSave()
{
    try {
        // A writable number box means new entry, which makes SaveStudent refuse a stored number.
        // NumberTaken returns with the boxes as typed.
        switch (SaveStudent(m_context, boxes(), !m_gno->isReadOnly())) {
        case SaveEnd::NoNumber:
            m_gno->setFocus();
            return;
        case SaveEnd::NumberTaken:
            return;
        case SaveEnd::Saved:
            break;
        }
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    // This is reached only on Saved: every refusal and every failure has already returned.
    enterNewEntryMode();
    refreshList();
}

void StudentEditorWindow::onDelete()
{
    try {
        // The number and the grade come from the boxes, not from the list; answering No leaves the
        // boxes and the mode as they are.
        if (!DeleteStudent(m_context, m_gno->text(), m_gakunen->text()))
            return;
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    enterNewEntryMode();
    refreshList();
}

void StudentEditorWindow::onCaptionEntered()
{
    try {
        // Focus moves to the spare field only when the caption was stored; on refusal it stays on
        // the caption box.
        if (StoreSpareFieldCaption(m_context.master, m_caption->text()))
            m_yobi1->setFocus();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void StudentEditorWindow::enterNewEntryMode()
{
    // All ten data boxes are cleared, but the caption box is not.
    for (QLineEdit* box : {m_gno, m_gname, m_gkna, m_yobi1, m_mailadd, m_mailaddo1, m_mailaddo2, m_gakunen, m_gakubu, m_gakka})
        box->clear();
    m_gno->setReadOnly(false);
    paintBox(m_gno, kWhite);
    m_mode->setText(QStringLiteral("新規"));
    m_delete->setVisible(false);
}

void StudentEditorWindow::enterEditMode()
{
    // The loaded values stay in the boxes; only the number is locked, so a save writes to the
    // loaded student's number.
    m_gno->setReadOnly(true);
    paintBox(m_gno, kSilver);
    m_mode->setText(QString());
    m_delete->setVisible(true);
}

} // namespace pupilload
