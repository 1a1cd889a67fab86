#include "StartWindow.h"
#include "RegistrationEditorWindow.h"
#include "common/FolderMemory.h"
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

namespace {

template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

StartWindow::StartWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("enrolload"));
    setWindowTitle(QStringLiteral("enrolload"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = named(new QLabel(QStringLiteral("enrolload"), this), QStringLiteral("Label1"));
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* browse = named(new QPushButton(QStringLiteral("ファイル検索"), this), QStringLiteral("Command1"));
    m_file = named(new QLineEdit(this), QStringLiteral("Text1"));
    auto* import = named(new QPushButton(QStringLiteral("取込"), this), QStringLiteral("Command2"));
    auto* editor = named(new QPushButton(QStringLiteral("履修データ修正"), this), QStringLiteral("Command4"));
    auto* end = named(new QPushButton(QStringLiteral("終了"), this), QStringLiteral("Command3"));
    m_switch = named(new QCheckBox(this), QStringLiteral("frisyu"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(browse);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(import);
    layout->addLayout(fileRow);
    layout->addWidget(named(new QLabel(QStringLiteral("簡易履修登録"), this), QStringLiteral("Label2")));
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(m_switch);
    switchRow->addWidget(named(new QLabel(QStringLiteral("出席者を全て履修者とみなす"), this), QStringLiteral("Label3")));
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
    connect(end, &QPushButton::clicked, this, [this] { common::ui::endToLauncher(this); });
}

void StartWindow::load()
{
    try {
        m_switch->setChecked(readRegistrationSwitch(m_context.master).value_or(false));
    } catch (const platform::Failure& failure) {
        platform::showMessage(failure.message());
    }
}

void StartWindow::onBrowse()
{
    try {
        const QString chosen = platform::dialogs().openFileName(
            QString(), common::GetSavedFolder(m_context.master, common::RegistrationImportFile), QString());
        if (chosen.isEmpty())
            return;
        m_file->setText(chosen);
        common::SaveFolder(m_context.master, common::RegistrationImportFile, chosen);
    } catch (const platform::Failure&) {
        // A failing dialog ends the click without a word.
    }
}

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

void StartWindow::onSwitchClicked(bool ticked)
{
    try {
        StoreRegistrationSwitch(m_context.master, ticked);
    } catch (const platform::Failure& failure) {
        platform::showMessage(failure.message());
    }
}

void StartWindow::onEditor()
{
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
    auto* window = new StartWindow(context);
    window->show();
    platform::CenterForm(window);
    window->load();
    return window;
}

} // namespace enrolload
