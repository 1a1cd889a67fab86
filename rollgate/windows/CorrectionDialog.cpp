/*
 * Edits, adds or deletes one raw touch row of a lesson in a modeless dialog that deletes itself
 * when closed. The constructor copies the add-mode and timeless flags and the opened card number
 * from the shared state, builds the controls and fills them from the state's correction fields.
 * Enter or Tab in the card box looks the number up in the student master, and Enter or Tab in the
 * entry box moves on to the exit box. OK records either a judgement alone (timeless lessons) or
 * checked entry and exit times; 削除 deletes the row under the card number the dialog opened with.
 * OK closes only after a successful recording; Cancel and 削除 always close.
 */
#include "CorrectionDialog.h"
#include "common/ProgramLog.h"
#include "routines/RollgateState.h"
#include "common/CorrectionTimes.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace rollgate {

namespace {
// Serves as both the window title and the caption of every message box the dialog shows.
const QString kCaption = QStringLiteral("Velmora");
}

CorrectionDialog::CorrectionDialog(RollgateState& state, const common::LessonKey& lesson, QWidget* parent)
    : QDialog(parent), m_state(state), m_lesson(lesson)
{
    setObjectName(QStringLiteral("出席訂正"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // These are copied once, so later changes to the shared state cannot switch this dialog's mode
    // or the row it deletes.
    m_addMode = state.correctionAddMode;
    m_timeless = state.timelessLesson;
    // Kept apart from the editable card box: deleteRow uses this number even if the user has typed
    // another one into the box.
    m_openedCardNo = state.correctionCardNo;
    buildControls();
    fill();
}

void CorrectionDialog::buildControls()
{
    auto* layout = new QGridLayout(this);
    auto* title = new QLabel(QStringLiteral("出席データ訂正"), this);
    title->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(title, 0, 0, 1, 2);

    auto addRow = [&](int row, const QString& caption, QWidget* control) {
        layout->addWidget(new QLabel(caption, this), row, 0);
        layout->addWidget(control, row, 1);
    };
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("fymd"));
    addRow(1, QStringLiteral("日　　　付 "), m_date);
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("fkamoku"));
    // The row always belongs to the lesson under review.
    m_subject->setReadOnly(true);
    // The subject row has no caption of its own.
    addRow(2, QString(), m_subject);
    m_cardNo = new QLineEdit(this);
    m_cardNo->setObjectName(QStringLiteral("fgno"));
    addRow(3, QStringLiteral("学籍番号"), m_cardNo);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("fgname"));
    addRow(4, QStringLiteral("氏　　　名"), m_name);
    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("fstime"));
    addRow(5, QStringLiteral("出席時間"), m_entry);
    m_exit = new QLineEdit(this);
    m_exit->setObjectName(QStringLiteral("fetime"));
    addRow(6, QStringLiteral("退席時間"), m_exit);
    m_judgement = new QComboBox(this);
    m_judgement->setObjectName(QStringLiteral("fhantein"));
    m_judgement->setEditable(true);
    // The picker holds the five judgements only; typed text never joins the list.
    m_judgement->setInsertPolicy(QComboBox::NoInsert);
    addRow(7, QStringLiteral("判　　　定"), m_judgement);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // None of the three buttons is auto-default, so Enter in a line edit never presses OK, Cancel
    // or 削除; Enter in the card and entry boxes is handled by eventFilter instead.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    m_delete = new QPushButton(QStringLiteral("削除 "), this);
    m_delete->setObjectName(QStringLiteral("Command1"));
    m_delete->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_delete);
    layout->addLayout(buttons, 8, 0, 1, 2);

    connect(ok, &QPushButton::clicked, this, &CorrectionDialog::record);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(m_delete, &QPushButton::clicked, this, &CorrectionDialog::deleteRow);
    // Only these two boxes are filtered; Enter in the other fields gets the ordinary QDialog
    // handling.
    m_cardNo->installEventFilter(this);
    m_entry->installEventFilter(this);
}

void CorrectionDialog::fill()
{
    // An added row has no stored row to delete, so 削除 is hidden and the fields start blank.
    if (m_addMode) {
        m_cardNo->clear();
        // Gives the card box the dialog's own palette, without the silver used when an existing
        // row is opened.
        m_cardNo->setPalette(palette());
        m_name->clear();
        m_entry->clear();
        m_exit->clear();
        m_delete->hide();
    } else {
        m_cardNo->setText(m_state.correctionCardNo);
        // The silver background marks the number of the opened row; the box itself stays editable.
        QPalette silver = m_cardNo->palette();
        silver.setColor(QPalette::Base, QColor(192, 192, 192));
        m_cardNo->setPalette(silver);
        m_name->setText(m_state.correctionName);
        m_entry->setText(m_state.correctionEntryTime);
        m_exit->setText(m_state.correctionExitTime);
        m_delete->show();
    }
    m_subject->setText(m_lesson.subject);
    m_date->setText(m_lesson.date);

    // In a timeless lesson both times are fixed at 0:00:00 and locked, and the judgement is chosen
    // instead; otherwise the judgement box is locked and record() never reads it.
    if (m_timeless) {
        m_entry->setText(QStringLiteral("0:00:00"));
        m_exit->setText(QStringLiteral("0:00:00"));
        m_entry->setEnabled(false);
        m_exit->setEnabled(false);
        m_judgement->setEnabled(true);
    } else {
        m_entry->setEnabled(true);
        m_exit->setEnabled(true);
        m_judgement->setEnabled(false);
    }
    // A stored judgement is matched to a picker item only when an existing timeless row is opened;
    // when no item is found, or in the other cases, the stored text is put into the edit field as
    // it stands.
    const QString preselected =
        m_timeless && !m_addMode ? PickerItemForJudgementText(m_state.correctionJudgementText) : QString();
    // fill() is called only from the constructor, so the items are added exactly once.
    m_judgement->addItems(JudgementPickerItems());
    if (!preselected.isEmpty())
        m_judgement->setCurrentIndex(JudgementPickerItems().indexOf(preselected));
    else
        m_judgement->setEditText(m_state.correctionJudgementText);
}

// Enter, Return and Tab are swallowed in both boxes, so focus moves only where lookUpNumber or the
// exit box jump sends it; Shift+Tab and every other key pass through to QDialog.
bool CorrectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enterOrTab = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
        if (enterOrTab && watched == m_cardNo) {
            lookUpNumber();
            return true;
        }
        if (enterOrTab && watched == m_entry) {
            m_exit->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both failures keep focus on the card box with different messages; on success the name is shown
// and focus skips to the judgement in a timeless lesson, because the time boxes are locked there.
void CorrectionDialog::lookUpNumber()
{
    const StudentLookup lookup = LookupStudentName(m_state.context.master, m_cardNo->text().trimmed());
    switch (lookup.result) {
    case StudentLookupResult::NotRegistered:
        platform::showMessage(QStringLiteral("学生マスターに未登録です。"), kCaption);
        m_cardNo->setFocus();
        return;
    case StudentLookupResult::Failed:
        platform::showMessage(QStringLiteral("学籍番号を確認してください。"), kCaption);
        m_cardNo->setFocus();
        return;
    case StudentLookupResult::Found:
        m_name->setText(lookup.name);
        if (m_timeless)
            m_judgement->setFocus();
        else
            m_entry->setFocus();
        return;
    }
}

// Refusals show a message and return with the dialog still open; only a successful recording
// reaches close().
void CorrectionDialog::record()
{
    const QString cardNo = m_cardNo->text().trimmed();
    // A row without a card number could never be authenticated; the number is not looked up here, as
    // authentication adds cards the student master lacks.
    if (cardNo.isEmpty()) {
        platform::showMessage(QStringLiteral("学籍番号を確認してください。"), kCaption);
        m_cardNo->setFocus();
        return;
    }
    try {
        // A timeless row stores only a judgement code; picker text that yields no code is refused
        // before anything is written.
        if (m_timeless) {
            const auto code = JudgementCodeOfPickerText(m_judgement->currentText());
            if (!code) {
                platform::showMessage(QStringLiteral("判定を選択してください。"), kCaption);
                m_judgement->setFocus();
                return;
            }
            RecordJudgementWithoutTimes(m_state.context, cardNo, m_lesson, *code);
        } else {
            // The period end comes from the loaded period table when the period lies in
            // 0..kMaxPeriods, both ends included; any other period gets 00:00:00 as its end.
            const QTime periodEnd = m_lesson.period >= 0 && m_lesson.period <= common::kMaxPeriods
                                        ? m_state.context.periods.end[m_lesson.period]
                                        : QTime(0, 0, 0);
            const common::CorrectionCheck check = common::checkCorrectionTimes(m_entry->text(), m_exit->text(), periodEnd);
            if (check.refusal) {
                platform::showMessage(check.refusal->message, kCaption);
                (check.refusal->exitBox ? m_exit : m_entry)->setFocus();
                return;
            }
            // The checked values are written back into the boxes first; if RecordCorrection then
            // fails, the dialog stays open showing them, with a missing exit time shown as
            // 00:00:00.
            m_entry->setText(check.times->entry);
            m_exit->setText(check.times->exit.value_or(QStringLiteral("00:00:00")));
            RecordCorrection(m_state.context, cardNo, m_lesson, *check.times);
        }
    } catch (const platform::Failure& failure) {
        // Nothing was stored: both recordings are one unit.
        common::reportFailure(QStringLiteral("訂正できませんでした。") + QLatin1Char('\n') + failure.message(),
                              kCaption);
        return;
    }
    close();
}

// The question defaults to No; the row is looked up under the card number the dialog opened with,
// not the box text, and the dialog closes whether the user confirms, declines or the deletion
// fails.
void CorrectionDialog::deleteRow()
{
    if (platform::askYesDefaultNo(QStringLiteral("本当に削除しますか？"), kCaption)) {
        try {
            DeleteTouchRow(m_state.context, m_openedCardNo, m_lesson);
        } catch (const platform::Failure& failure) {
            common::reportFailure(QStringLiteral("削除できませんでした。") + QLatin1Char('\n') + failure.message(),
                                  kCaption);
        }
    }
    close();
}

} // namespace rollgate
