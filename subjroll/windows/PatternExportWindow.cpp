/*
 * Shows a picker of output patterns with buttons to open the pattern editor, export the CSV and
 * end. load sizes and centres the window, then fills the picker. The entry whose number equals
 * kStandardPattern is preselected. Whenever the picker or its line edit gains focus, the list is
 * read again from m_state.context.master and the typed text is kept, so changes made in the editor
 * appear here. Each action catches platform::Failure, reports it and stops. The editor gets its
 * pattern through m_state.selectedPatternNo, which OpenPatternEditor sets before calling
 * showPatternEditor.
 */
#include "PatternExportWindow.h"
#include "common/ProgramLog.h"
#include "Navigation.h"
#include "common/ui/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "routines/OutputPatterns.h"
#include "routines/PatternCsv.h"
#include "routines/SubjrollState.h"
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace subjroll {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeTitle;

PatternExportWindow::PatternExportWindow(SubjrollState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("外部出力"));
    setWindowTitle(QStringLiteral("外部出力"));
    // close() comes from the end button and from a written export, and with this attribute it also
    // destroys the window.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("外部出力ファイル設定"), this);
    layout->addWidget(title);

    auto* row = new QHBoxLayout;
    auto* caption = makeLabel(QStringLiteral("Label3"), QStringLiteral("出席パターン"), this);
    row->addWidget(caption);
    m_pattern = new QComboBox(this);
    m_pattern->setObjectName(QStringLiteral("fpt"));
    // Editable with NoInsert: the user may type any text, which is passed as it stands to export
    // and to pickerPatternNumber but never added to the list.
    m_pattern->setEditable(true);
    m_pattern->setInsertPolicy(QComboBox::NoInsert);
    m_pattern->setMinimumWidth(platform::twipsToPixels(3000, this));
    row->addWidget(m_pattern, 1);
    auto* change = makeButton(QStringLiteral("bt_henko"), QStringLiteral("パターン追加変更"), this);
    row->addWidget(change);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    auto* exportButton = makeButton(QStringLiteral("Command1"), QStringLiteral("CSV出力"), this);
    auto* end = makeButton(QStringLiteral("Command3"), QStringLiteral("終了"), this);
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(end);
    layout->addLayout(buttons);

    // The list is read again whenever the picker gets the focus: the editor may have changed it.
    m_pattern->installEventFilter(this);
    // The line edit exists only because the picker is editable; it takes the keyboard focus, so it
    // is watched as well as the combo itself.
    if (m_pattern->lineEdit())
        m_pattern->lineEdit()->installEventFilter(this);
    // activated fires only on a user choice; the check warns when no pattern exists at all and
    // leaves the choice itself alone.
    connect(m_pattern, &QComboBox::activated, this, &PatternExportWindow::CheckPatternExists);
    connect(change, &QPushButton::clicked, this, &PatternExportWindow::OpenPatternEditor);
    connect(exportButton, &QPushButton::clicked, this, &PatternExportWindow::onExport);
    connect(end, &QPushButton::clicked, this, &QWidget::close);
}

void PatternExportWindow::load()
{
    adjustSize();
    platform::CenterForm(this);
    LoadPatternList();
}

bool PatternExportWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The event is always passed on to the base class, so the focus change itself goes ahead after
    // the refresh.
    if (event->type() == QEvent::FocusIn && (watched == m_pattern || watched == m_pattern->lineEdit()))
        RefreshPatternList();
    return QWidget::eventFilter(watched, event);
}

void PatternExportWindow::LoadPatternList()
{
    try {
        m_pattern->clear();
        const QStringList items = patternPickerItems(m_state.context.master);
        m_pattern->addItems(items);
        // The first item whose number is kStandardPattern becomes current; with none, the picker
        // is left with no index and empty text.
        for (const QString& item : items)
            if (pickerPatternNumber(item) == kStandardPattern) {
                m_pattern->setCurrentText(item);
                return;
            }
        m_pattern->setCurrentIndex(-1);
        m_pattern->setEditText(QString());
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void PatternExportWindow::RefreshPatternList()
{
    // Captured before clear(), which would otherwise empty the edit text.
    const QString kept = m_pattern->currentText();
    QStringList items;
    try {
        items = patternPickerItems(m_state.context.master);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    // Blocks the picker's signals while it is emptied and refilled; they are unblocked when quiet
    // leaves scope.
    const QSignalBlocker quiet(m_pattern);
    m_pattern->clear();
    m_pattern->addItems(items);
    // The kept text comes back even when its pattern has gone.
    m_pattern->setEditText(kept);
}

void PatternExportWindow::CheckPatternExists()
{
    try {
        if (anyPatternExists(m_state.context.master))
            return;
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    platform::showMessage(kNoPatternsMessage);
    m_pattern->setFocus();
}

void PatternExportWindow::OpenPatternEditor()
{
    std::optional<int> number;
    try {
        // patternToOpen decides from the typed number which pattern to open; an empty optional
        // means there is none, handled as in CheckPatternExists.
        number = patternToOpen(m_state.context.master, pickerPatternNumber(m_pattern->currentText()));
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    if (!number) {
        platform::showMessage(kNoPatternsMessage);
        m_pattern->setFocus();
        return;
    }
    m_state.selectedPatternNo = *number;
    showPatternEditor(m_state);
}

void PatternExportWindow::onExport()
{
    // Cancelled stays only if ExportPatternCsv throws, and that path returns before the outcome is
    // used.
    CsvExportEnd end = CsvExportEnd::Cancelled;
    try {
        end = ExportPatternCsv(m_state, m_pattern->currentText());
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    // A missing pattern sends the focus back to the picker, and a written file ends the window;
    // Cancelled and any other outcome leave it open as it is.
    if (end == CsvExportEnd::NoPattern || end == CsvExportEnd::PatternMissing)
        m_pattern->setFocus();
    else if (end == CsvExportEnd::Written)
        close();
}

} // namespace subjroll
