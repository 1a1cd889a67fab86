/*
 * Shows an import file in a read-only two-column grid, with one line per row in the second column
 * and the first column left blank. load can be called again on the same window because it empties
 * the grid and resets the headers and widths before filling it.
 */
#include "PreviewWindow.h"
#include "platform/WindowPlacement.h"
#include "routines/StudentImport.h"
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pupilload {

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("学生データ表示"));
    setWindowTitle(QStringLiteral("学生データ表示"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    resize(platform::twipsToPixels(9000, this), platform::twipsToPixels(6000, this));
}

void PreviewWindow::load(const QString& path, platform::TextEncoding encoding)
{
    // The grid is hidden while it is rebuilt and shown again only after the last row is set.
    m_grid->setVisible(false);
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("学生データ")});
    m_grid->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->setColumnWidth(0, platform::twipsToPixels(300, this));
    m_grid->setColumnWidth(1, platform::twipsToPixels(10000, this));
    // When previewLines returns nullopt, the user has already been told, and the grid keeps its
    // headers with no rows.
    const QStringList lines = previewLines(path, encoding).value_or(QStringList());
    m_grid->setRowCount(static_cast<int>(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        auto* item = new QTableWidgetItem(lines.at(row));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->setItem(row, 1, item);
    }
    m_grid->setVisible(true);
}

} // namespace pupilload
