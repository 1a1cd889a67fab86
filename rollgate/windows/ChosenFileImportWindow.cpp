/*
 * Lets the user import the file chosen on the intake screen under a subject and period, then
 * returns to the intake screen. showChosenFileImport builds the window, shows and centres it, and
 * only then calls load(), which fills the date label from the shared state and the subject picker
 * from the master list. onImport passes the picked subject text and the typed period to
 * ImportChosenFile and acts on the outcome it returns. The window deletes itself whenever it
 * closes, so the pointer returned by showChosenFileImport is good only while the window is open.
 */
#include "ChosenFileImportWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/StartupFrame.h"
#include "Navigation.h"
#include "common/SubjectPicker.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "routines/ChosenFileImport.h"
#include "routines/RollgateState.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rollgate {

ChosenFileImportWindow::ChosenFileImportWindow(RollgateState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("データ取込"));
    setWindowTitle(QStringLiteral("データ取込"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("出席データテキスト取込"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("fymd"));
    form->addRow(QStringLiteral("日　　　付 "), m_date);
    m_subject = new QComboBox(this);
    m_subject->setObjectName(QStringLiteral("fkamoku"));
    m_subject->setMinimumWidth(platform::twipsToPixels(3000, this));
    form->addRow(QStringLiteral("科　　　目"), m_subject);
    m_period = new QLineEdit(this);
    m_period->setObjectName(QStringLiteral("fjigen"));
    m_period->setMaximumWidth(platform::twipsToPixels(800, this));
    form->addRow(QStringLiteral("時　　　限"), m_period);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    m_import = new QPushButton(QStringLiteral("取込開始"), this);
    m_import->setObjectName(QStringLiteral("Command1"));
    m_end = new QPushButton(QStringLiteral("終了"), this);
    m_end->setObjectName(QStringLiteral("bt_end"));
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(m_end);
    layout->addLayout(buttons);

    connect(m_import, &QPushButton::clicked, this, &ChosenFileImportWindow::onImport);
    connect(m_end, &QPushButton::clicked, this, &ChosenFileImportWindow::backToIntake);
    // The frame leads back to the intake screen too: this window stands in its place.
    common::ui::closeByFrameAsEndButton(this, m_end);
    platform::EnterMovesFocus::install(this);
}

void ChosenFileImportWindow::load()
{
    // The label only shows the date; onImport does not read it, and ImportChosenFile receives the
    // whole shared state instead.
    m_date->setText(m_state.currentLessonDate);
    m_subject->clear();
    // A failing master load is reported, but the window stays open with the picker left empty by
    // the clear() above.
    try {
        m_subject->addItems(common::LoadSubjectMasterList(m_state.context.master));
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    // No subject starts selected, so currentText() stays empty until the user picks one.
    m_subject->setCurrentIndex(-1);
}

void ChosenFileImportWindow::onImport()
{
    // Both values go over as displayed or typed text; this window checks neither, and only moves
    // focus to the box that the returned outcome names.
    switch (ImportChosenFile(m_state, m_subject->currentText(), m_period->text())) {
    case ChosenImportEnd::NoSubject:
        m_subject->setFocus();
        break;
    case ChosenImportEnd::BadPeriod:
        m_period->setFocus();
        break;
    // A stopped import leaves the window open with the inputs as they were, so the user can retry
    // or end.
    case ChosenImportEnd::Stopped:
        break;
    case ChosenImportEnd::Finished:
        backToIntake();
        break;
    }
}

void ChosenFileImportWindow::backToIntake()
{
    // The intake screen opens first, so the program never runs out of windows in between.
    showIntakeScreen(m_state);
    close();
}

// Each call makes a new window; nothing here stops a second one from opening while another is
// shown.
ChosenFileImportWindow* showChosenFileImport(RollgateState& state)
{
    auto* window = new ChosenFileImportWindow(state);
    window->show();
    platform::CenterForm(window);
    // load() runs after show() and centring, so a failure message from the master load appears
    // over a window already on screen.
    window->load();
    return window;
}

} // namespace rollgate
