/*
 * The pattern editor offers number and name boxes, five judgement text boxes and three heading
 * boxes, working on the master database in m_state. Enter in the number box runs LookupPattern,
 * which fills the boxes from a stored pattern or prepares a new one. 更新 and 削除 hand the box
 * contents to SavePattern and DeletePattern, which do the checks and messages. The window only
 * empties the boxes and moves the focus as their result says. LookupPattern and ShowEditedPattern
 * set 削除's visibility from the number they read, hiding it for the standard pattern.
 */
#include "PatternEditorWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "routines/OutputPatterns.h"
#include "routines/PatternEditing.h"
#include "routines/SubjrollState.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace subjroll {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;

namespace {

// Wraps makeLineEdit with an alignment: the number right, the name and headings left, and the
// judgement texts centred.
QLineEdit* makeBox(const QString& name, Qt::Alignment alignment, QWidget* parent)
{
    auto* box = makeLineEdit(name, parent);
    box->setAlignment(alignment);
    return box;
}

} // namespace

PatternEditorWindow::PatternEditorWindow(SubjrollState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("パターン追加"));
    setWindowTitle(QStringLiteral("パーターン追加"));
    // With WA_DeleteOnClose, 終了 or the close box destroys the window. That clears the QPointer in
    // Navigation, so the next show builds and loads a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* columns = new QHBoxLayout;
    auto* left = new QGridLayout;
    m_number = makeBox(QStringLiteral("fpt_no"), Qt::AlignRight, this);
    m_name = makeBox(QStringLiteral("fpt_name"), Qt::AlignLeft, this);
    left->addWidget(new QLabel(QStringLiteral("パターン№"), this), 0, 0);
    left->addWidget(m_number, 0, 1);
    left->addWidget(new QLabel(QStringLiteral("パターン名"), this), 1, 0);
    left->addWidget(m_name, 1, 1);
    const QString textCaptions[] = {QStringLiteral("欠席"), QStringLiteral("出席"), QStringLiteral("遅刻"),
                                    QStringLiteral("早退"), QStringLiteral("遅刻・早退")};
    for (int i = 0; i < 5; ++i) {
        // Box i edits texts[i], so the captions follow the judgement codes 0 to 4 that slotText
        // indexes in the pattern CSV.
        m_texts[i] = makeBox(QStringLiteral("fpt_%1").arg(i), Qt::AlignHCenter, this);
        left->addWidget(new QLabel(textCaptions[i], this), 2 + i, 0);
        left->addWidget(m_texts[i], 2 + i, 1);
    }
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    // The third heading's caption is not fixed: showSpareFieldCaption fills it from the settings
    // each time a pattern is shown or looked up.
    m_spareCaption = makeLabel(QStringLiteral("fpt_h3n"), QString(), this);
    QLabel* headingCaptions[] = {new QLabel(QStringLiteral("学籍番号"), this), new QLabel(QStringLiteral("氏名"), this),
                                 m_spareCaption};
    for (int i = 0; i < 3; ++i) {
        m_headings[i] = makeBox(QStringLiteral("fpt_h%1").arg(i + 1), Qt::AlignLeft, this);
        right->addWidget(headingCaptions[i]);
        right->addWidget(m_headings[i]);
    }
    right->addStretch();
    columns->addLayout(right);

    auto* buttons = new QHBoxLayout;
    m_save = makeButton(QStringLiteral("bt_koushi"), QStringLiteral("更新 "), this);
    m_delete = makeButton(QStringLiteral("bt_del"), QStringLiteral("削除"), this);
    auto* end = makeButton(QStringLiteral("Command2"), QStringLiteral("終了"), this);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addWidget(end);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Enter walks down the left column to 更新; the heading boxes keep Enter to themselves.
    connect(m_number, &QLineEdit::returnPressed, this, &PatternEditorWindow::LookupPattern);
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_texts[0]->setFocus(); });
    for (int i = 0; i < 4; ++i)
        connect(m_texts[i], &QLineEdit::returnPressed, this, [this, i] { m_texts[i + 1]->setFocus(); });
    connect(m_texts[4], &QLineEdit::returnPressed, this, [this] { m_save->setFocus(); });
    connect(m_save, &QPushButton::clicked, this, &PatternEditorWindow::onSave);
    connect(m_delete, &QPushButton::clicked, this, &PatternEditorWindow::onDelete);
    connect(end, &QPushButton::clicked, this, &QWidget::close);
}

void PatternEditorWindow::load()
{
    // Called once by Navigation after construction; the pattern shown is
    // m_state.selectedPatternNo.
    adjustSize();
    platform::CenterForm(this);
    ShowEditedPattern();
}

void PatternEditorWindow::showSpareFieldCaption()
{
    m_spareCaption->setText(spareFieldCaption(m_state.context.master));
}

void PatternEditorWindow::fillFromPattern(const OutputPattern& pattern)
{
    m_number->setText(QString::number(pattern.number));
    m_name->setText(pattern.name);
    for (int i = 0; i < 5; ++i)
        m_texts[i]->setText(pattern.texts[i]);
    // An empty heading (possible in the standard pattern) leaves its box as it was.
    for (int i = 0; i < 3; ++i)
        if (!pattern.headings[i].isEmpty())
            m_headings[i]->setText(pattern.headings[i]);
}

// Headings are left as they were, so after a store or delete they carry over to the next pattern
// typed.
void PatternEditorWindow::emptyPatternBoxes()
{
    m_number->clear();
    m_name->clear();
    for (QLineEdit* text : m_texts)
        text->clear();
}

void PatternEditorWindow::focusBox(PatternBox box)
{
    switch (box) {
    case PatternBox::Number:
        m_number->setFocus();
        break;
    case PatternBox::Name:
        m_name->setFocus();
        break;
    case PatternBox::Heading1:
        m_headings[0]->setFocus();
        break;
    case PatternBox::Heading2:
        m_headings[1]->setFocus();
        break;
    case PatternBox::Heading3:
        m_headings[2]->setFocus();
        break;
    }
}

void PatternEditorWindow::ShowEditedPattern()
{
    try {
        showSpareFieldCaption();
        if (const auto pattern = findPattern(m_state.context.master, m_state.selectedPatternNo))
            fillFromPattern(*pattern);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    // This runs after the catch too, so even a failed read hides 削除 for the standard pattern and
    // shows it otherwise.
    m_delete->setVisible(m_state.selectedPatternNo != kStandardPattern);
}

void PatternEditorWindow::LookupPattern()
{
    // Enter in an empty number box only keeps the focus there, without a message.
    if (m_number->text().isEmpty()) {
        m_number->setFocus();
        return;
    }
    const std::optional<int> number = typedPatternNumber(m_number->text());
    if (!number) {
        platform::showMessage(kLookupNotNumberMessage);
        m_number->setFocus();
        return;
    }
    // Hidden before the read, so a failed read leaves 削除 hidden.
    m_delete->hide();
    try {
        showSpareFieldCaption();
        if (const auto pattern = findPattern(m_state.context.master, *number)) {
            fillFromPattern(*pattern);
        } else {
            // A new pattern: the typed number stays, the headings start from the settings' defaults.
            m_name->clear();
            for (QLineEdit* text : m_texts)
                text->clear();
            // A settings row that lacks a heading gives "", which SavePattern refuses on 更新 until
            // a heading is typed.
            const auto defaults = defaultHeadings(m_state.context.master);
            for (int i = 0; i < 3; ++i)
                m_headings[i]->setText(defaults[i]);
        }
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        m_number->setFocus();
        return;
    }
    // Example: typing "01" looks up pattern 1 and hides 削除, while typing "7" shows it whether or
    // not pattern 7 exists.
    m_delete->setVisible(*number != kStandardPattern);
    m_name->setFocus();
}

void PatternEditorWindow::onSave()
{
    // The boxes are read as typed, untrimmed, and SavePattern decides what is accepted.
    PatternBoxes boxes{m_number->text(), m_name->text(), {}, {}};
    for (int i = 0; i < 5; ++i)
        boxes.texts[i] = m_texts[i]->text();
    for (int i = 0; i < 3; ++i)
        boxes.headings[i] = m_headings[i]->text();
    PatternEditEnd end;
    try {
        end = SavePattern(m_state.context.master, boxes);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        // On a database failure the boxes keep their contents and the focus stays where it was.
        return;
    }
    if (end.done)
        emptyPatternBoxes();
    focusBox(end.focus);
}

void PatternEditorWindow::onDelete()
{
    PatternEditEnd end;
    try {
        end = DeletePattern(m_state.context.master, m_number->text());
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    // A refused number or a number with no rows leaves the boxes filled; only an actual deletion
    // empties them.
    if (end.done)
        emptyPatternBoxes();
    focusBox(end.focus);
}

} // namespace subjroll
