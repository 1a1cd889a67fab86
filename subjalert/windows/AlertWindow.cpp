/*
 * Shows the students at risk in each subject in an eleven-column grid, opens the record card when
 * a row is clicked, and writes the list to CSV. load, called once the window is shown, clears and
 * heads the grid, then fills it from BuildAlertList. The CSV export calls BuildAlertList again, so
 * it reflects the database at the moment of the click, not the grid. Failures from the database or
 * the file are reported as messages and the window stays open.
 */
#include "AlertWindow.h"
#include "common/ProgramLog.h"
#include "common/CsvSaveDialog.h"
#include "common/FolderMemory.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "recordcard/windows/RecordCard.h"
#include "routines/AlertList.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace subjalert {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeTitle;

namespace {

const QString kNoData = QStringLiteral("データがありません");
const QString kCsvDone = QStringLiteral("ＣＳＶ出力しました");
const QString kCsvFailed = QStringLiteral("ＣＳＶ出力できません ");

} // namespace

AlertWindow::AlertWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("出席確認"));
    setWindowTitle(QStringLiteral("出席認証"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("subjalert"), this);
    layout->addWidget(title);
    layout->addWidget(makeLabel(QStringLiteral("Label7"),
                                QStringLiteral("よゆうは、最低出席回数まで何回、欠席すると不認定かを示します。2回以下を表示しています"),
                                this));
    // Column 0 never receives an item. Columns 1 through 10 take the ten values of
    // AlertRow::values in order.
    m_grid = new QTableWidget(0, 11, this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(m_grid, 1);
    layout->addWidget(makeLabel(QStringLiteral("Label2"), QStringLiteral("明細をクリックするとカルテが表示されます "), this));

    auto* buttons = new QHBoxLayout;
    // メール送信 has never had a function; it stays where users know it.
    buttons->addWidget(makeButton(QStringLiteral("Command1"), QStringLiteral("メール送信 "), this));
    buttons->addStretch();
    auto* csv = makeButton(QStringLiteral("Command3"), QStringLiteral("CSV出力"), this);
    auto* end = makeButton(QStringLiteral("Command2"), QStringLiteral("終了"), this);
    buttons->addWidget(csv);
    buttons->addWidget(end);
    layout->addLayout(buttons);
    // The size is given in twips and converted to pixels for this window's screen.
    resize(platform::twipsToPixels(12500, this), platform::twipsToPixels(8000, this));

    // The clicked column is ignored, so any cell of a row opens that row's card.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { onRowClicked(row); });
    connect(csv, &QPushButton::clicked, this, &AlertWindow::exportAlertCsv);
    common::ui::connectEndButton(end, this);
}

void AlertWindow::load()
{
    // initAlertGrid resets the row count to zero, so a repeated load shows no leftover rows.
    initAlertGrid();
    buildAlertList();
}

void AlertWindow::initAlertGrid()
{
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("学籍番号"), QStringLiteral("　氏　名"),
                                       QStringLiteral("科目"), QStringLiteral("科目名"), QStringLiteral("授業"),
                                       QStringLiteral("最低"), QStringLiteral("出席"), QStringLiteral("欠席"),
                                       QStringLiteral("残授"), QStringLiteral("よゆう")});
    // There is one width per column, eleven in all, matching the loop bound below.
    const int widths[] = {300, 1300, 1200, 800, 1800, 600, 600, 600, 600, 600, 700}; // twips
    for (int column = 0; column < 11; ++column)
        m_grid->setColumnWidth(column, platform::twipsToPixels(widths[column], this));
}

void AlertWindow::buildAlertList()
{
    std::vector<AlertRow> rows;
    try {
        rows = BuildAlertList(m_context);
    } catch (const platform::Failure& failure) {
        // After a reported failure the grid is left empty, with only its headings.
        common::reportFailure(failure.message());
        return;
    }
    // Painting is held off while the items go in, so the grid repaints once at the end.
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const QStringList values = rows[static_cast<size_t>(row)].values();
        // Bands alternate by row index: row 0 is white, row 1 grey, row 2 white again.
        const QColor band = row % 2 == 0 ? QColor(255, 255, 255) : QColor(192, 192, 192);
        // Value i goes to column i + 1; with ten values, columns 1 through 10 are filled.
        for (int column = 1; column <= values.size(); ++column) {
            auto* item = new QTableWidgetItem(values.at(column - 1));
            item->setBackground(band);
            // Columns 1 and 3, the student number and the subject code, are aligned left and top.
            // The other columns keep the default alignment.
            if (column == 1 || column == 3)
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_grid->setItem(row, column, item);
        }
    }
    m_grid->setUpdatesEnabled(true);
}

void AlertWindow::onRowClicked(int row)
{
    const QTableWidgetItem* number = m_grid->item(row, 1);
    // The student number sits in column 1. A row without an item there, or with a number of at
    // most one character, opens no card.
    if (!number || number->text().size() <= 1)
        return;
    recordcard::showRecordCard(m_context, number->text(), this);
}

void AlertWindow::exportAlertCsv()
{
    QString path;
    try {
        path = common::askCsvSavePath(m_context.master, common::AlertCsv);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    // An empty path ends the export without any message.
    if (path.isEmpty())
        return;
    try {
        // The folder is remembered before the file is written, so it is kept even when writing
        // fails.
        common::SaveFolder(m_context.master, common::AlertCsv, path);
        const int written = WriteAlertCsv(path, BuildAlertList(m_context));
        // Teachers' cards are not counted, so a list holding only teachers still writes a
        // heading-only file and shows kNoData.
        platform::showMessage(written == 0 ? kNoData : kCsvDone);
    } catch (const platform::Failure& failure) {
        // Failures from saving the folder, building the list or writing the file are all reported
        // together with kCsvFailed.
        common::reportFailureAs(kCsvFailed, failure.message());
    }
}

AlertWindow* startSubjalert(common::AppContext& context)
{
    auto* window = new AlertWindow(context);
    if (!common::ui::keepIfStarted(window, context, common::Needs::Both))
        return nullptr;
    // The window is shown before load, so it is already visible when the list is built and when
    // any failure is reported.
    window->show();
    window->load();
    return window;
}

} // namespace subjalert
