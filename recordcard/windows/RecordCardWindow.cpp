/*
 * Builds and runs the record card window: the student's number, name and photo, one counselling
 * entry with its five tick rows, the entry history and the subject summary. openForSelection fills
 * everything from the shared CardSelection and the dated entry it names. Clicking a history row or
 * 新規 first saves the shown entry and rebuilds the history, then points the selection at the new
 * day and loads it. Saving reads the widgets into an EntryForm for SaveEntry; closing saves the
 * same way, and the window then deletes itself.
 */
#include "RecordCardWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "common/DatabaseLocations.h"
#include "platform/Values.h"
#include "platform/WindowPlacement.h"
#include "routines/CardSelection.h"
#include "common/StudentPhoto.h"
#include "routines/SubjectSummary.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace recordcard {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;
using common::ui::makeTitle;

namespace {

// Shown by onDateEntered when Enter is pressed on an unreadable date.
const QString kBadDateAtEnter = QStringLiteral("日付を正しく入力してください");
// Shown by saveShownEntry when SaveEntry rejects the date.
const QString kBadDateAtSave = QStringLiteral("日付が不良の為登録できません");
// Shown both when Enter is pressed on a set box that is not a number and when the set is
// unreadable at save.
const QString kBadQuestionSet = QStringLiteral("質問区分を正しく入力してください");
// Shown when the number names no set in 分析質問ファイル, which includes any fraction.
const QString kUnknownQuestionSet = QStringLiteral("質問区分が未登録です");

const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kRed(255, 0, 0);

// Both grids are read-only, select whole single rows and hide their row header.
QTableWidget* makeGrid(const QString& name, int columns, QWidget* parent)
{
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(name);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return grid;
}

// Widths are given in twips per column, starting at column 0, and converted for this window;
// columns past the list keep their width.
void setWidths(QTableWidget* grid, std::initializer_list<int> twips, QWidget* window)
{
    int column = 0;
    for (int width : twips)
        grid->setColumnWidth(column++, platform::twipsToPixels(width, window));
}

// Each call puts a fresh item in the cell, replacing any earlier one and its colour, so paintRow
// has to run after the cells are set.
void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->setItem(row, column, new QTableWidgetItem(text));
}

// Data row r is the grid's row r + 1 below its heading row: odd rows white, even rows silver.
void paintRow(QTableWidget* grid, int row, int firstColumn, int lastColumn, const QColor& colour)
{
    for (int column = firstColumn; column <= lastColumn; ++column) {
        QTableWidgetItem* item = grid->item(row, column);
        // Cells with no text still get an item, so the band colour covers the whole row.
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row, column, item);
        }
        item->setBackground(colour);
    }
}

// Row 0 is white, row 1 silver, row 2 white, and so on.
const QColor& bandColour(int row) { return (row + 1) % 2 == 0 ? kSilver : kWhite; }

} // namespace

// With no parent the card is a top-level window; WA_DeleteOnClose deletes it on close, which also
// clears any QPointer that watches it.
RecordCardWindow::RecordCardWindow(common::AppContext& context) : QWidget(nullptr), m_context(context)
{
    setObjectName(QStringLiteral("分析2_msg"));
    setWindowTitle(QStringLiteral("カルテ"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("カルテ"), this);

    auto* top = new QHBoxLayout;
    auto* identity = new QVBoxLayout;
    identity->addWidget(title);
    m_number = makeLabel(QStringLiteral("fc_Gno"), QString(), this);
    m_name = makeLabel(QStringLiteral("fc_Gname"), QString(), this);
    identity->addWidget(m_number);
    identity->addWidget(m_name);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(makeLabel(QStringLiteral("Label2"), QStringLiteral("日付"), this));
    m_date = makeLineEdit(QStringLiteral("fc_ymd"), this);
    // The date box is read-only; its text changes only through 新規, openForSelection and loadEntry.
    m_date->setReadOnly(true);
    m_date->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 192);"));
    m_date->setMaximumWidth(platform::twipsToPixels(1400, this));
    dateRow->addWidget(m_date);
    m_newEntry = makeButton(QStringLiteral("Command1"), QStringLiteral("新規"), this);
    dateRow->addWidget(m_newEntry);
    dateRow->addStretch();
    identity->addLayout(dateRow);
    top->addLayout(identity, 1);
    m_photo = makeLabel(QStringLiteral("Image1"), QString(), this);
    m_photo->setScaledContents(true);
    m_photo->setFixedSize(platform::twipsToPixels(1700, this), platform::twipsToPixels(2100, this));
    m_photo->setFrameShape(QFrame::Box);
    top->addWidget(m_photo);
    layout->addLayout(top);

    auto* entry = new QGridLayout;
    entry->addWidget(makeLabel(QStringLiteral("Label3"), QStringLiteral("タイトル "), this), 0, 0);
    m_title = makeLineEdit(QStringLiteral("fc_taitol"), this);
    entry->addWidget(m_title, 0, 1, 1, 6);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("fc_msg"));
    m_note->setTabChangesFocus(true);
    entry->addWidget(m_note, 1, 0, 1, 7);
    entry->addWidget(makeLabel(QStringLiteral("Label4"), QStringLiteral("質問区分 "), this), 2, 0);
    m_questionSet = makeLineEdit(QStringLiteral("fc_akbn"), this);
    m_questionSet->setMaximumWidth(platform::twipsToPixels(600, this));
    entry->addWidget(m_questionSet, 2, 1);
    entry->addWidget(makeLabel(QStringLiteral("Label5"), QStringLiteral("質問内容 "), this), 3, 0);
    // Headings run from best to worst, so box member i stands for answer 5 − i, as answerFromTicks
    // reads it.
    const QStringList headings = {QStringLiteral("非常良い"), QStringLiteral("良い"), QStringLiteral("普通"),
                                  QStringLiteral("やや悪い"), QStringLiteral("悪い")};
    for (int member = 0; member < kAnswerBoxes; ++member)
        entry->addWidget(makeLabel(QStringLiteral("Label_h_%1").arg(member), headings.at(member), this), 3, 2 + member);
    for (int q = 0; q < kQuestions; ++q) {
        auto& text = m_questionTexts[static_cast<size_t>(q)];
        text = makeLabel(QStringLiteral("Label_c1_%1").arg(q), QString(), this);
        entry->addWidget(text, 4 + q, 0, 1, 2);
        for (int member = 0; member < kAnswerBoxes; ++member) {
            auto* box = new QCheckBox(this);
            box->setObjectName(QStringLiteral("Option1_c%1_%2").arg(q + 1).arg(member));
            box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            m_answers[static_cast<size_t>(q)][static_cast<size_t>(member)] = box;
            entry->addWidget(box, 4 + q, 2 + member, Qt::AlignCenter);
        }
    }
    layout->addLayout(entry);

    auto* grids = new QHBoxLayout;
    // The history has nine columns (blank, date, content, set, five answers); the summary has six
    // (blank, name, attended, missed, still to hold, margin).
    m_history = makeGrid(QStringLiteral("MSFlexGrid_c"), 9, this);
    m_summary = makeGrid(QStringLiteral("MSFlexGrid1"), 6, this);
    grids->addWidget(m_history, 3);
    grids->addWidget(m_summary, 2);
    layout->addLayout(grids, 1);

    auto* endRow = new QHBoxLayout;
    endRow->addStretch();
    m_end = makeButton(QStringLiteral("bt_end"), QStringLiteral("終了 "), this);
    endRow->addWidget(m_end);
    layout->addLayout(endRow);
    resize(platform::twipsToPixels(12500, this), platform::twipsToPixels(9500, this));

    connect(m_newEntry, &QPushButton::clicked, this, &RecordCardWindow::newEntry);
    connect(m_questionSet, &QLineEdit::returnPressed, this, &RecordCardWindow::lookupQuestions);
    // Enter in the title only moves on to the note; nothing is saved.
    connect(m_title, &QLineEdit::returnPressed, this, [this] { m_note->setFocus(); });
    connect(m_date, &QLineEdit::returnPressed, this, &RecordCardWindow::onDateEntered);
    // Only the row matters: a click in any column of a history row opens that entry.
    connect(m_history, &QTableWidget::cellClicked, this, [this](int row, int) { onHistoryClicked(row); });
    // Closing the card never starts the launcher: the host program goes on.
    connect(m_end, &QPushButton::clicked, this, &QWidget::close);
}

// The number label is the only record of the shown student; showRecordCard compares it with the
// number asked for.
QString RecordCardWindow::shownStudentNo() const { return m_number->text(); }

void RecordCardWindow::openForSelection()
{
    // Only the number and name come from the caller; entryDate is left as it is, so the card can
    // reopen on an earlier day.
    const CardSelection& selection = cardSelection();
    m_number->setText(selection.studentNo);
    m_name->setText(selection.studentName);
    // A card reused for another student starts as empty as a new one.
    m_title->clear();
    m_questionSet->clear();
    showQuestionTexts({});
    clearAnswers();
    initHistoryGrid();
    m_summary->setRowCount(0);
    try {
        loadEntryHistory();
        m_note->clear();
        // Today is the fallback: when entryDate names no entry, the date box keeps today and the
        // just-cleared boxes stay empty.
        m_date->setText(platform::values::toShortDate(platform::Clock::today()));
        loadPhoto();
        loadEntry();
        // A failure in any load is reported once, and the steps after it are skipped.
        loadSubjectSummary();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void RecordCardWindow::initHistoryGrid()
{
    // Clearing the contents and then dropping every row means a rebuilt history keeps no old items
    // or colours.
    m_history->clearContents();
    m_history->setRowCount(0);
    m_history->setHorizontalHeaderLabels({QString(), QStringLiteral("日付"), QStringLiteral("内容"),
                                          QStringLiteral("区分"), QStringLiteral("質1"), QStringLiteral("質2"),
                                          QStringLiteral("質3"), QStringLiteral("質4"), QStringLiteral("質5")});
    setWidths(m_history, {300, 1000, 2800, 600, 400, 400, 400, 400, 400}, this);
}

void RecordCardWindow::loadEntryHistory()
{
    const std::vector<HistoryRow> rows = LoadEntryHistory(m_context.attendance, m_number->text());
    // An empty history leaves the grid with only its heading row.
    if (rows.empty())
        return;
    m_history->setUpdatesEnabled(false);
    m_history->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const HistoryRow& entry = rows[static_cast<size_t>(row)];
        setCell(m_history, row, 1, entry.date);
        setCell(m_history, row, 2, entry.content);
        // Rows without a set leave columns 3..8 empty but are still banded.
        if (entry.questionSet != 0) {
            setCell(m_history, row, 3, QString::number(entry.questionSet));
            for (int q = 0; q < kQuestions; ++q)
                setCell(m_history, row, 4 + q, QString::number(entry.answers[static_cast<size_t>(q)]));
        }
        paintRow(m_history, row, 1, 8, bandColour(row));
    }
    m_history->setUpdatesEnabled(true);
}

void RecordCardWindow::loadPhoto()
{
    for (const QString& path : common::photoCandidates(common::dataFolder(), cardSelection().studentNo)) {
        QPixmap picture;
        // The student's own picture is tried first; when it and NOIMG.jpg both fail to load, the
        // label is emptied.
        if (picture.load(path)) {
            m_photo->setPixmap(picture);
            return;
        }
    }
    m_photo->clear();
}

void RecordCardWindow::loadEntry()
{
    const std::optional<CounselEntry> entry =
        LoadEntry(m_context.attendance, cardSelection().studentNo, cardSelection().entryDate);
    // With no entry for the day only the ticks are cleared; date, title, note, set and question
    // texts keep what they showed.
    if (!entry) {
        clearAnswers();
        return;
    }
    // The date box takes ymd as stored, replacing the today text set earlier.
    m_date->setText(entry->date);
    m_note->setPlainText(entry->note);
    m_title->setText(entry->title);
    if (entry->questionSet == 0) {
        m_questionSet->clear();
        showQuestionTexts({});
    } else {
        m_questionSet->setText(QString::number(entry->questionSet));
        // A set number missing from 分析質問ファイル shows blank question texts instead of an error.
        showQuestionTexts(LoadQuestionSet(m_context.master, entry->questionSet).value_or(QuestionTexts{}));
    }
    clearAnswers();
    // Answers 1..5 tick one box each; 0 and values out of range tick none.
    for (int q = 0; q < kQuestions; ++q)
        if (const std::optional<int> member = boxForAnswer(entry->answers[static_cast<size_t>(q)]))
            m_answers[static_cast<size_t>(q)][static_cast<size_t>(*member)]->setChecked(true);
}

void RecordCardWindow::loadSubjectSummary()
{
    m_summary->clearContents();
    m_summary->setRowCount(0);
    // Headings and widths are set here as well, so the summary gets them on its first load.
    m_summary->setHorizontalHeaderLabels({QString(), QStringLiteral("科目名"), QStringLiteral("出席"),
                                          QStringLiteral("欠席"), QStringLiteral("残授"), QStringLiteral("よゆう")});
    setWidths(m_summary, {200, 1500, 450, 450, 450, 550}, this);
    const SubjectSummary summary = LoadSubjectSummary(m_context, m_number->text());
    // When no subject is found in Subjlist, only the heading row is left.
    if (summary.rowCount == 0)
        return;
    m_summary->setUpdatesEnabled(false);
    // rowCount can exceed lines: the rows after the last line stay empty and unpainted, one for
    // each subject without a tally.
    m_summary->setRowCount(summary.rowCount);
    for (int row = 0; row < static_cast<int>(summary.lines.size()); ++row) {
        const SummaryLine& line = summary.lines[static_cast<size_t>(row)];
        setCell(m_summary, row, 1, line.subjectName);
        setCell(m_summary, row, 2, countText(line.tally.attended));
        setCell(m_summary, row, 3, countText(line.tally.missed()));
        // Still-to-hold and margin are written only for a subject with a minimum; without one,
        // atRisk is false too.
        if (line.tally.hasMinimum()) {
            setCell(m_summary, row, 4, countText(line.tally.stillToHold()));
            setCell(m_summary, row, 5, countText(line.tally.margin()));
        }
        // Planned 15, held 10, attended 8 and minimum 12 show missed 2, still to hold 5 and margin
        // 8 + 15 − 10 − 12 = 1, which is below 3, so the row is red.
        paintRow(m_summary, row, 1, 5, line.tally.atRisk() ? kRed : bandColour(row));
    }
    m_summary->setUpdatesEnabled(true);
}

// Returns false when the entry was not stored as asked, so callers stay on it; a failure reloading
// the history is only reported.
bool RecordCardWindow::saveBeforeLeavingEntry()
{
    if (!saveShownEntry())
        return false;
    // The history shows the entry just stored.
    initHistoryGrid();
    try {
        loadEntryHistory();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    return true;
}

void RecordCardWindow::newEntry()
{
    // When saving fails, the card stays on the shown entry and day.
    if (!saveBeforeLeavingEntry())
        return;
    const QDate today = platform::Clock::today();
    // The box shows a four-digit year while the selection keeps the short form; LoadEntry accepts
    // both.
    m_date->setText(today.toString(QStringLiteral("yyyy/MM/dd")));
    cardSelection().entryDate = platform::values::toShortDate(today);
    cardSelection().studentNo = m_number->text();
    try {
        // When today already has an entry it is shown; otherwise only the ticks are cleared, and
        // the title and note stay as typed.
        loadEntry();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    m_title->setFocus();
}

void RecordCardWindow::onHistoryClicked(int row)
{
    // The date is read before saving because saving rebuilds the history and deletes this item.
    const QTableWidgetItem* item = m_history->item(row, 1);
    // A row without a date item gives an empty date, and LoadEntry answers that with nullopt.
    const QString date = item ? item->text() : QString();
    if (!saveBeforeLeavingEntry())
        return;
    cardSelection().entryDate = date;
    cardSelection().studentNo = m_number->text();
    try {
        loadEntry();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    m_title->setFocus();
}

void RecordCardWindow::lookupQuestions()
{
    const QString text = m_questionSet->text().trimmed();
    // isNumber only picks the bad-input message; a number that is not whole still reaches the
    // unknown-set message.
    if (!platform::values::isNumber(text)) {
        platform::showMessage(kBadQuestionSet);
        return;
    }
    // Texts and ticks are cleared before the lookup, so a failed lookup leaves them blank.
    showQuestionTexts({});
    clearAnswers();
    std::optional<QuestionTexts> texts;
    try {
        // A fraction names no set.
        if (const std::optional<int> number = platform::values::toWholeNumber(text))
            texts = LoadQuestionSet(m_context.master, *number);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    // An unknown set and a fraction both end here, with focus back on the set box.
    if (!texts) {
        platform::showMessage(kUnknownQuestionSet);
        m_questionSet->setFocus();
        return;
    }
    showQuestionTexts(*texts);
}

void RecordCardWindow::onDateEntered()
{
    // Enter only checks the date and moves focus to the title; nothing is loaded or saved.
    if (platform::values::parseDate(m_date->text().trimmed())) {
        m_title->setFocus();
        return;
    }
    platform::showMessage(kBadDateAtEnter);
    m_date->setFocus();
}

void RecordCardWindow::clearAnswers()
{
    for (auto& question : m_answers)
        for (QCheckBox* box : question)
            box->setChecked(false);
}

void RecordCardWindow::showQuestionTexts(const QuestionTexts& texts)
{
    // Passing an empty QuestionTexts blanks all five labels.
    for (int q = 0; q < kQuestions; ++q)
        m_questionTexts[static_cast<size_t>(q)]->setText(texts[static_cast<size_t>(q)]);
}

EntryForm RecordCardWindow::shownForm() const
{
    EntryForm form;
    form.studentNo = m_number->text();
    // The date goes as shown, with a four- or two-digit year, and SaveEntry normalises it.
    form.dateText = m_date->text();
    form.title = m_title->text();
    form.note = m_note->toPlainText();
    form.questionSetText = m_questionSet->text();
    for (int q = 0; q < kQuestions; ++q)
        for (int member = 0; member < kAnswerBoxes; ++member)
            form.ticks[static_cast<size_t>(q)][static_cast<size_t>(member)] =
                m_answers[static_cast<size_t>(q)][static_cast<size_t>(member)]->isChecked();
    return form;
}

bool RecordCardWindow::saveShownEntry()
{
    try {
        // Every outcome returns inside the switch, so reaching the end means a failure was
        // reported.
        switch (SaveEntry(m_context.attendance, shownForm())) {
        case SaveOutcome::BadDate:
            platform::showMessage(kBadDateAtSave);
            return false;
        case SaveOutcome::SavedWithoutQuestionSet:
            // The title and note are kept; the answers need a set number to mean anything.
            platform::showMessage(kBadQuestionSet);
            // Returning false keeps the caller on this entry so the set can be corrected.
            return false;
        case SaveOutcome::Saved:
        // An entry with no title, note or set counts as done, so an empty card can be left freely.
        case SaveOutcome::NothingToSave:
            return true;
        }
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    return false;
}

void RecordCardWindow::closeEvent(QCloseEvent* event)
{
    // The window closes whatever the save returns; any message is shown before it goes.
    saveShownEntry();
    event->accept();
}

} // namespace recordcard
