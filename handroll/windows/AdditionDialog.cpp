/*
 * Implements the modeless dialog that adds one student to the manual lesson. Enter and Tab in the
 * number field go through eventFilter to numberEntered. That function looks the student up and
 * either shows the name or shows a refusal. ok() needs a shown name, builds the lesson from the
 * add button's fields in HandrollState and hands it to addStudentToLesson. The dialog closes
 * itself when the student is added.
 */
#include "AdditionDialog.h"
#include "common/ProgramLog.h"
#include "routines/StudentAddition.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace handroll {

namespace {
const QString kCaption = QStringLiteral("Velmora");
}

AdditionDialog::AdditionDialog(HandrollState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("出席訂正"));
    setWindowTitle(kCaption);
    // The dialog deletes itself once closed, so a plain pointer to it is not usable after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("出席データ追加"), this);
    title->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(title);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("fgno"));
    // Routes Enter and Tab on the number field through numberEntered before the line edit sees
    // them.
    m_number->installEventFilter(this);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("fGname"));
    m_name->setMinimumWidth(160);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("学籍番号"), this), 0, 0);
    fields->addWidget(m_number, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("氏　　　名"), this), 1, 0);
    fields->addWidget(m_name, 1, 1);
    layout->addLayout(fields);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    auto* cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter belongs to the number field, not to a default button.
    okButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &AdditionDialog::ok);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::close);
}

bool AdditionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_number && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is always consumed and moves focus on only after a successful lookup.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (numberEntered())
                focusNextChild();
            return true;
        }
        if (key == Qt::Key_Tab)
            return !numberEntered(); // a number that is refused keeps the focus
    }
    return QDialog::eventFilter(watched, event);
}

bool AdditionDialog::numberEntered()
{
    try {
        // Each Enter or Tab runs a fresh lookup, so a changed number replaces or clears the name
        // shown before.
        const StudentLookup found = lookUpStudent(m_state.context.master, m_number->text());
        switch (found.check) {
        case StudentCheck::Unknown:
            platform::showMessage(kUnknownStudentMessage, kCaption);
            m_name->clear();
            m_number->setFocus();
            return false;
        // A teacher clears the name; the filter's consumed Tab or Enter keeps the focus on the
        // number field.
        case StudentCheck::Teacher:
            platform::showMessage(kTeacherRefusedMessage, kCaption);
            m_name->clear();
            return false;
        case StudentCheck::Student:
            m_name->setText(found.name);
            return true;
        }
    } catch (const platform::Failure& failure) {
        // A database failure is reported and counts as not entered, so the focus stays on the
        // number.
        common::reportFailure(failure.message(), kCaption);
    }
    return false;
}

void AdditionDialog::ok()
{
    // The shown name is the gate: only a successful lookup sets it. addStudentToLesson still looks
    // up the current text again.
    if (m_name->text().isEmpty()) {
        platform::showMessage(QStringLiteral("学籍番号を入力してください"), kCaption);
        m_number->setFocus();
        return;
    }
    // The add button let only a date through; the row takes it in the stored form.
    const QString date =
        platform::values::normalizeShortDate(m_state.manualLessonDate).value_or(m_state.manualLessonDate);
    const LessonKey lesson{date, m_state.manualLessonPeriod, m_state.manualLessonSubject};
    try {
        // AlreadyListed and LessonMismatch keep the fields and leave the dialog open, so the user
        // can change the number or cancel.
        switch (addStudentToLesson(m_state.context.master, m_state.context.attendance, m_number->text(), lesson)) {
        case AdditionOutcome::Added:
            close();
            return;
        // Clearing the name makes a second OK stop at the empty-name check until a new lookup
        // succeeds.
        case AdditionOutcome::Unknown:
            m_name->clear();
            m_number->setFocus();
            return;
        case AdditionOutcome::Teacher:
            m_name->clear();
            return;
        case AdditionOutcome::AlreadyListed:
        case AdditionOutcome::LessonMismatch:
            return;
        }
    } catch (const platform::Failure& failure) {
        // A database failure is reported and the dialog stays open with its fields unchanged.
        common::reportFailure(failure.message(), kCaption);
    }
}

} // namespace handroll
