#include "LauncherWindow.h"
#include "menu/routines/LauncherPrograms.h"
#include "platform/ProgramStarter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace menu {

LauncherWindow::LauncherWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("menu"));
    setWindowTitle(QStringLiteral("menu"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = new QLabel(QStringLiteral("Velmora"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() * 2);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    const auto& groups = launcherGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const LauncherGroup& group = groups[g];
        auto* box = new QGroupBox(group.label, this);
        box->setObjectName(group.objectName);
        auto* column = new QVBoxLayout(box);
        for (const LauncherButton& entry : group.buttons) {
            auto* button = new QPushButton(entry.caption, box);
            button->setObjectName(entry.objectName);
            button->setMinimumHeight(36);
            button->setMinimumWidth(220);
            const QString program = entry.program;
            connect(button, &QPushButton::clicked, this, [this, program] { startAndClose(program); });
            column->addWidget(button);
        }
        (g == 0 ? right : left)->addWidget(box);
    }
    left->addStretch();
    right->addStretch();

    auto* end = new QPushButton(QStringLiteral("終了 "), this);
    end->setObjectName(QStringLiteral("Command1"));
    connect(end, &QPushButton::clicked, this, &QWidget::close);

    auto* grid = new QGridLayout(this);
    grid->addWidget(title, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addLayout(left, 1, 0);
    grid->addLayout(right, 1, 1);
    grid->addWidget(end, 2, 1, Qt::AlignRight);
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

} // namespace menu
