/*
 * Builds the launcher window from the table in launcherGroups, with one box per group and one
 * button per entry. Every button starts its program and closes the launcher when the start
 * succeeds. startMenu runs the start-up checks without opening a database, then shows the window.
 */
#include "LauncherWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/Controls.h"
#include "menu/routines/LauncherPrograms.h"
#include "platform/ProgramStarter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace menu {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeScaledTitle;

LauncherWindow::LauncherWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("menu"));
    setWindowTitle(QStringLiteral("menu"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = makeScaledTitle(QStringLiteral("Label1"), QStringLiteral("Velmora"), this, 2, 1);

    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    const auto& groups = launcherGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const LauncherGroup& group = groups[g];
        auto* box = new QGroupBox(group.label, this);
        box->setObjectName(group.objectName);
        auto* column = new QVBoxLayout(box);
        for (const LauncherButton& entry : group.buttons) {
            auto* button = makeButton(entry.objectName, entry.caption, box);
            button->setMinimumHeight(36);
            button->setMinimumWidth(220);
            // Copied for each button, so every lambda keeps its own program name after the loop
            // ends.
            const QString program = entry.program;
            connect(button, &QPushButton::clicked, this, [this, program] { startAndClose(program); });
            column->addWidget(button);
        }
        (g == 0 ? right : left)->addWidget(box);
    }
    left->addStretch();
    right->addStretch();

    auto* end = makeButton(QStringLiteral("Command1"), QStringLiteral("終了 "), this);
    // The window has WA_DeleteOnClose, so closing it also deletes it.
    connect(end, &QPushButton::clicked, this, &QWidget::close);

    auto* grid = new QGridLayout(this);
    grid->addWidget(title, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addLayout(left, 1, 0);
    grid->addLayout(right, 1, 1);
    grid->addWidget(end, 2, 1, Qt::AlignRight);
    // Both columns share the width equally.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    resize(560, 520);
}

void LauncherWindow::startAndClose(const QString& program)
{
    // When the program cannot be started the user has been told why, and the launcher stays open.
    if (platform::startProgram(program))
        close();
}

LauncherWindow* startMenu(common::AppContext& context)
{
    auto* window = new LauncherWindow();
    // The window is sized to its contents before the start-up checks.
    window->adjustSize();
    // The launcher opens no database, but a missing connection file still ends it as in every program.
    if (!common::ui::keepIfStarted(window, context, common::Needs::None, true, common::ui::OnStartFailure::End))
        return nullptr;
    window->show();
    return window;
}

} // namespace menu
