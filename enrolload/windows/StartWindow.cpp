/*
 * Builds the enrolload start window, which ties a file box to the registration import, a tick box
 * to the stored 期.risyu switch, and a button to one 履修修正 window. Each window is shown and centred
 * before load fills it from the database. startEnrolload runs the startup frame first and shows
 * nothing when it does not succeed.
 */
#include "StartWindow.h"
#include "common/ProgramLog.h"
#include "RegistrationEditorWindow.h"
#include "common/FolderMemory.h"
#include "common/ui/Controls.h"
#include "common/ui/ImportFileChoice.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "routines/RegistrationImport.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace enrolload {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;
using common::ui::makeTitle;
using common::ui::named;

// The tick box is connected through clicked, which only a user's click emits, so setChecked in
// load stores nothing.
StartWindow::StartWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("enrolload"));
    setWindowTitle(QStringLiteral("enrolload"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("enrolload"), this);
    auto* browse = makeButton(QStringLiteral("Command1"), QStringLiteral("ファイル検索"), this);
    m_file = makeLineEdit(QStringLiteral("Text1"), this);
    auto* import = makeButton(QStringLiteral("Command2"), QStringLiteral("取込"), this);
    auto* editor = makeButton(QStringLiteral("Command4"), QStringLiteral("履修データ修正"), this);
    auto* end = makeButton(QStringLiteral("Command3"), QStringLiteral("終了"), this);
    m_switch = named(new QCheckBox(this), QStringLiteral("frisyu"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(browse);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(import);
    layout->addLayout(fileRow);
    layout->addWidget(makeLabel(QStringLiteral("Label2"), QStringLiteral("簡易履修登録"), this));
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(m_switch);
    switchRow->addWidget(makeLabel(QStringLiteral("Label3"), QStringLiteral("出席者を全て履修者とみなす"), this));
    switchRow->addStretch();
    layout->addLayout(switchRow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(editor);
    buttons->addStretch();
    buttons->addWidget(end);
    layout->addLayout(buttons);
    resize(platform::twipsToPixels(7000, this), sizeHint().height());

    connect(browse, &QPushButton::clicked, this, &StartWindow::onBrowse);
    connect(import, &QPushButton::clicked, this, &StartWindow::onImport);
    connect(m_switch, &QCheckBox::clicked, this, &StartWindow::onSwitchClicked);
    connect(editor, &QPushButton::clicked, this, &StartWindow::onEditor);
    common::ui::connectEndButton(end, this);
}

// A 期 without a row is told by the routine and shows the box unticked.
void StartWindow::load()
{
    try {
        m_switch->setChecked(readRegistrationSwitch(m_context.master).value_or(false));
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void StartWindow::onBrowse()
{
    common::ui::chooseImportFile(m_file, m_context.master, common::RegistrationImportFile);
}

// Only a finished import empties the file box; a refusal keeps the path so the file can be
// corrected and imported again.
void StartWindow::onImport()
{
    switch (ImportRegistrations(m_context, m_file->text())) {
    case ImportEnd::NoFileName:
        m_file->setFocus();
        break;
    case ImportEnd::Refused:
        break;
    case ImportEnd::Finished:
        m_file->clear();
        break;
    }
}

// The tick box keeps its new state even when 期 has no row and nothing was stored.
void StartWindow::onSwitchClicked(bool ticked)
{
    try {
        StoreRegistrationSwitch(m_context.master, ticked);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void StartWindow::onEditor()
{
    // When no editor exists or it is not visible, a new one is built, shown, centred and filled;
    // otherwise the open one is brought to the front.
    if (!m_editor || !m_editor->isVisible()) {
        m_editor = new RegistrationEditorWindow(m_context);
        m_editor->show();
        platform::CenterForm(m_editor);
        m_editor->load();
        return;
    }
    m_editor->raise();
    m_editor->activateWindow();
}

StartWindow* showStartWindow(common::AppContext& context)
{
    // The window is shown and centred before load, so a message told while loading appears over a
    // placed window.
    auto* window = new StartWindow(context);
    window->show();
    platform::CenterForm(window);
    window->load();
    return window;
}

StartWindow* startEnrolload(common::AppContext& context)
{
    // nullptr tells the caller that the startup frame did not succeed and no window was made.
    if (!common::ui::runStartupFrame(nullptr, context, common::Needs::Both))
        return nullptr;
    return showStartWindow(context);
}

} // namespace enrolload
