/*
 * A non-modal dialog that adds a card to a lesson or corrects one row of it, working from its own
 * copy of the review's CorrectionRequest. The constructor builds the controls, and fill then sets
 * them up for add or correct mode and for picked or timed judgements. An event filter handles
 * Enter in the card, period and time boxes: it checks the text and moves focus on. OK calls
 * storeByHand or storeFromTimes, which hand the work to the correction routines. The dialog closes
 * after a successful store, and after any delete attempt.
 */
#include "AttendanceCorrectionDialog.h"
#include "common/ProgramLog.h"
#include "routines/AttendanceCorrection.h"
#include "common/AppContext.h"
#include "common/ui/Controls.h"
#include "common/CorrectionTimes.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dayroll {

using common::ui::makeLabel;
using common::ui::makeLineEdit;

namespace {
// Used as the window title and as the caption of every message the dialog shows.
const QString kCaption = QStringLiteral("Velmora");
const QColor kSilver(192, 192, 192);

// Sets only the Base colour, which is used to grey the boxes the user cannot change.
void paintBase(QLineEdit* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}
} // namespace

AttendanceCorrectionDialog::AttendanceCorrectionDialog(const DayrollState& state, QWidget* parent)
    : QDialog(parent), m_state(state), m_request(state.correction)
{
    setObjectName(QStringLiteral("出席訂正"));
    setWindowTitle(kCaption);
    // Since the dialog deletes itself on close, every path that calls close() ends its life.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    buildControls();
    fill();
}

// Uses a two-column grid: caption and control in rows 1 to 7, the hint in row 8 and the buttons in
// row 9.
void AttendanceCorrectionDialog::buildControls()
{
    auto* layout = new QGridLayout(this);
    auto* title = makeLabel(QStringLiteral("Label1"), QStringLiteral("出席データ訂正"), this);
    layout->addWidget(title, 0, 0, 1, 2);

    auto addRow = [&](int row, const QString& caption, QWidget* control) {
        layout->addWidget(new QLabel(caption, this), row, 0);
        layout->addWidget(control, row, 1);
    };
    m_cardNo = makeLineEdit(QStringLiteral("fgno"), this);
    addRow(1, QStringLiteral("学籍番号"), m_cardNo);
    m_name = makeLabel(QStringLiteral("fgname"), QString(), this);
    addRow(2, QStringLiteral("氏　　　名"), m_name);
    m_date = makeLabel(QStringLiteral("fymd"), QString(), this);
    addRow(3, QStringLiteral("日　　　付 "), m_date);
    m_period = makeLineEdit(QStringLiteral("fjigen"), this);
    m_period->setReadOnly(true);
    addRow(4, QStringLiteral("時　　　限"), m_period);
    m_entry = makeLineEdit(QStringLiteral("fstime"), this);
    addRow(5, QStringLiteral("出席時間"), m_entry);
    m_exit = makeLineEdit(QStringLiteral("fetime"), this);
    addRow(6, QStringLiteral("退席時間"), m_exit);
    m_judgement = new QComboBox(this);
    m_judgement->setObjectName(QStringLiteral("fhantein"));
    m_judgement->setEditable(true);
    // NoInsert keeps typed text out of the list. storeByHand reads currentText, so typed text can
    // still be stored if ReadPickerText accepts it.
    m_judgement->setInsertPolicy(QComboBox::NoInsert);
    addRow(7, QStringLiteral("判　　　定"), m_judgement);
    auto* hint = makeLabel(QStringLiteral("Label2"), QStringLiteral("+Enter"), this);
    layout->addWidget(hint, 8, 1);

    auto makeButton = [this](const QString& name, const QString& caption) {
        auto* button = common::ui::makeButton(name, caption, this);
        // With auto-default turned off, Enter in a box presses no button and is left to
        // eventFilter.
        button->setAutoDefault(false);
        return button;
    };
    auto* ok = makeButton(QStringLiteral("OKButton"), QStringLiteral("OK"));
    auto* cancel = makeButton(QStringLiteral("CancelButton"), QStringLiteral("ｷｬﾝｾﾙ"));
    m_delete = makeButton(QStringLiteral("Command1"), QStringLiteral("削除 "));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_delete);
    layout->addLayout(buttons, 9, 0, 1, 2);

    connect(ok, &QPushButton::clicked, this, &AttendanceCorrectionDialog::store);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(m_delete, &QPushButton::clicked, this, &AttendanceCorrectionDialog::deleteRow);
    // A name looked up for one number does not stand for another typed after it.
    connect(m_cardNo, &QLineEdit::textEdited, m_name, &QLabel::clear);
    // The judgement picker is not filtered, so Enter there gets no special handling.
    for (QWidget* box : {static_cast<QWidget*>(m_cardNo), static_cast<QWidget*>(m_period),
                         static_cast<QWidget*>(m_entry), static_cast<QWidget*>(m_exit)})
        box->installEventFilter(this);
}

void AttendanceCorrectionDialog::fill()
{
    // In add mode the card box is blank and editable and the delete button is hidden. In
    // correction mode the card is fixed and greyed, and the clicked row's times are shown.
    if (m_request.addMode) {
        m_cardNo->clear();
        m_cardNo->setReadOnly(false);
        m_name->clear();
        m_entry->clear();
        m_exit->clear();
        m_delete->hide();
    } else {
        m_cardNo->setText(m_request.cardNo);
        m_cardNo->setReadOnly(true);
        paintBase(m_cardNo, kSilver);
        m_name->setText(m_request.name);
        m_entry->setText(m_request.entryTime);
        m_exit->setText(m_request.exitTime);
        m_delete->show();
    }
    m_period->setText(QString::number(m_request.lesson.period));
    paintBase(m_period, kSilver);
    // A picked judgement enables only the picker. A timed one enables only the two time boxes.
    m_entry->setEnabled(!m_request.byHand);
    m_exit->setEnabled(!m_request.byHand);
    m_judgement->setEnabled(m_request.byHand);
    m_date->setText(m_request.lesson.date);
    m_judgement->addItems(JudgementPickerItems());
    // A judgement text that is not one of the picker items is shown as edit text rather than as a
    // selection.
    const QString shown = PickerTextForJudgement(m_request.judgementText);
    const int index = JudgementPickerItems().indexOf(shown);
    if (index >= 0)
        m_judgement->setCurrentIndex(index);
    else
        m_judgement->setEditText(shown);
}

QString AttendanceCorrectionDialog::cardNo() const
{
    // In add mode the card number is whatever is typed, trimmed; a correction keeps the request's
    // card.
    return m_request.addMode ? m_cardNo->text().trimmed() : m_request.cardNo;
}

bool AttendanceCorrectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == m_cardNo && !m_request.addMode) {
        // The card of a correction is fixed: the focus goes on to what can be changed.
        (m_request.byHand ? static_cast<QWidget*>(m_judgement) : m_entry)->setFocus(Qt::OtherFocusReason);
        // Returning false lets the focus event still reach the card box after focus is moved on.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in one of the four watched boxes is consumed here. Any other key passes on to
        // QDialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_cardNo)
                numberEntered();
            else if (watched == m_period)
                periodEntered();
            else if (watched == m_entry)
                timeEntered(m_entry, m_exit);
            else if (watched == m_exit)
                timeEntered(m_exit, m_entry);
            else
                return QDialog::eventFilter(watched, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AttendanceCorrectionDialog::numberEntered()
{
    StudentLookup lookup;
    try {
        // A lookup failure is reported and the focus stays where it is.
        lookup = LookupStudent(m_state.context.master, m_cardNo->text().trimmed());
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message(), kCaption);
        return;
    }
    // An unregistered number is refused and focus goes back to the card box. Otherwise the name is
    // shown and focus moves to the picker or the entry time, depending on the mode.
    if (lookup.result == StudentLookupResult::NotRegistered) {
        platform::showMessage(kNotInStudentMaster, kCaption);
        m_cardNo->setFocus();
        return;
    }
    m_name->setText(lookup.name);
    (m_request.byHand ? static_cast<QWidget*>(m_judgement) : m_entry)->setFocus();
}

void AttendanceCorrectionDialog::periodEntered()
{
    if (!platform::values::isNumber(m_period->text()))
        platform::showMessage(QStringLiteral("時限を正しく入力してください"), kCaption);
    m_entry->setFocus();
}

void AttendanceCorrectionDialog::timeEntered(QLineEdit* box, QLineEdit* next)
{
    // Accepts a time or a date-with-time. A blank or unreadable text is refused and keeps focus; a
    // readable one is rewritten as systemTimeText before focus moves on.
    const auto time = common::timeOfDateOrTime(box->text());
    if (box->text().trimmed().isEmpty() || !time) {
        platform::showMessage(QStringLiteral("出席時間を正しく入力してください"), kCaption);
        box->setFocus();
        return;
    }
    box->setText(common::systemTimeText(*time));
    next->setFocus();
}

void AttendanceCorrectionDialog::store()
{
    // A Failure thrown by the routines, or by LookupStudent inside cardCanBeAdded, ends up in this
    // catch.
    try {
        if (m_request.byHand)
            storeByHand();
        else
            storeFromTimes();
    } catch (const platform::Failure& failure) {
        // One unit of work: nothing of it was stored, and the dialog stays open to try again.
        common::reportFailure(QStringLiteral("訂正できませんでした。") + QLatin1Char('\n') + failure.message(),
                              kCaption);
    }
}

void AttendanceCorrectionDialog::storeByHand()
{
    const std::optional<PickedJudgement> picked = ReadPickerText(m_judgement->currentText());
    // Picker text that ReadPickerText cannot read stops the store before any card check.
    if (!picked) {
        platform::showMessage(QStringLiteral("判定を入力してください"), kCaption);
        m_judgement->setFocus();
        return;
    }
    if (m_request.addMode) {
        if (!cardCanBeAdded())
            return;
        AddByHand(m_state.context, m_request.lesson, cardNo(), *picked);
    } else if (!CorrectByHand(m_state.context, m_request.lesson, cardNo(), *picked)) {
        // The row was deleted meanwhile, by another program.
        platform::showMessage(QStringLiteral("error 10002"), kCaption);
        return;
    }
    // Reached only after a successful add or correction.
    close();
}

bool AttendanceCorrectionDialog::cardCanBeAdded()
{
    // The number is looked up here as well: a student found without a name, or a number typed without
    // Enter, is added all the same.
    const StudentLookup lookup = cardNo().isEmpty() ? StudentLookup{} : LookupStudent(m_state.context.master, cardNo());
    if (lookup.result == StudentLookupResult::NotRegistered) {
        // A card 学生マスター does not know is registered there first.
        platform::showMessage(cardNo().isEmpty() ? kEnterCardNo : kNotInStudentMaster, kCaption);
        m_cardNo->setFocus();
        return false;
    }
    m_name->setText(lookup.name);
    return true;
}

void AttendanceCorrectionDialog::storeFromTimes()
{
    const int period = m_request.lesson.period;
    // Periods 0 to kMaxPeriods take their end time from the context; any other period uses
    // midnight.
    const QTime periodEnd =
        period >= 0 && period <= common::kMaxPeriods ? m_state.context.periods.end[period] : QTime(0, 0, 0);
    const common::CorrectionCheck check = common::checkCorrectionTimes(m_entry->text(), m_exit->text(), periodEnd);
    // The refusal says which box to send focus to, and nothing is stored.
    if (check.refusal) {
        platform::showMessage(check.refusal->message, kCaption);
        (check.refusal->exitBox ? m_exit : m_entry)->setFocus();
        return;
    }
    m_entry->setText(check.times->entry);
    // The checked times are written back into the boxes, with a missing exit shown as "00:00:00".
    m_exit->setText(check.times->exit.value_or(QStringLiteral("00:00:00")));
    // In add mode the card is checked only after the times pass, so a time refusal is shown first.
    if (m_request.addMode && !cardCanBeAdded())
        return;
    CorrectFromTimes(m_state.context, m_request.lesson, cardNo(), *check.times);
    close();
}

void AttendanceCorrectionDialog::deleteRow()
{
    // The dialog closes whether the answer is no, the delete succeeds, or the delete fails and is
    // reported.
    if (platform::askYesDefaultNo(QStringLiteral("本当に削除しますか？"), kCaption)) {
        try {
            DeleteAttendanceRow(m_state.context, m_request.lesson, m_request.cardNo);
        } catch (const platform::Failure& failure) {
            common::reportFailure(QStringLiteral("削除できませんでした。") + QLatin1Char('\n') + failure.message(),
                                  kCaption);
        }
    }
    close();
}

} // namespace dayroll
