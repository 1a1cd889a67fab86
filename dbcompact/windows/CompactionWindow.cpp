#include "CompactionWindow.h"
#include "common/DatabaseCompaction.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dbcompact {

CompactionWindow::CompactionWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("dbcompact"));
    setWindowTitle(QStringLiteral("dbcompact"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = new QLabel(QStringLiteral("dbcompact"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() * 3 / 2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* compact = new QPushButton(QStringLiteral("最適化 "), this);
    compact->setObjectName(QStringLiteral("bt_koshin"));
    auto* end = new QPushButton(QStringLiteral("終了"), this);
    end->setObjectName(QStringLiteral("bt_end"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(compact);
    buttons->addWidget(end);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(buttons);

    connect(compact, &QPushButton::clicked, this, &CompactionWindow::compact);
    connect(end, &QPushButton::clicked, this, [this] { common::ui::endToLauncher(this); });
}

void CompactionWindow::compact()
{
    // The window takes no input until the compaction has finished.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    try {
        common::CompactDatabases(m_context.masterConnectionString, m_context.attendanceConnectionString);
        done = true;
    } catch (const platform::Failure& failure) {
        QApplication::restoreOverrideCursor();
        setEnabled(true);
        platform::showMessage(failure.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (done) {
        platform::showMessage(QStringLiteral("終了しました "));
        common::ui::endToLauncher(this);
    }
}

} // namespace dbcompact
