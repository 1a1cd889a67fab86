/*
 * Shows the absence list in a five-column grid. From it the user can change the stored threshold,
 * export the list to CSV, and open a student's record card by clicking a row. startAbsentwatch
 * builds the window, shows it, then calls load, which reads the threshold and fills the grid. Each
 * refill runs initAbsenceGrid and then fillAbsenceList. Every database call is wrapped, so a
 * platform::Failure is reported and that action stops.
 */
#include "AbsenceWindow.h"
#include "common/ProgramLog.h"
#include "common/CsvSaveDialog.h"
#include "common/FolderMemory.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include "platform/WindowPlacement.h"
#include "recordcard/windows/RecordCard.h"
#include "routines/AbsenceList.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace absentwatch {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;
using common::ui::makeTitle;

namespace {

const QString kNoSettings = QStringLiteral("初期設定ファイルがありません");
const QString kTypeDays = QStringLiteral("変更する日数を入力してください");
const QString kDaysRange = QStringLiteral("日数の範囲は7～31を入力してください");
const QString kThresholdSuffix = QStringLiteral("日以上の欠席者を抽出しています");
const QString kCsvDone = QStringLiteral("ＣＳＶ出力しました");
const QString kCsvFailed = QStringLiteral("ＣＳＶ出力できません ");

} // namespace

AbsenceWindow::AbsenceWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("absentwatch"));
    setWindowTitle(QStringLiteral("absentwatch"));
    // Closing the window deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("absentwatch List"), this);
    layout->addWidget(title);

    auto* thresholdRow = new QHBoxLayout;
    m_threshold = makeLineEdit(QStringLiteral("fhi"), this);
    // Box width and window size are given in twips and converted for this widget.
    m_threshold->setMaximumWidth(platform::twipsToPixels(700, this));
    thresholdRow->addWidget(m_threshold);
    auto* change = makeButton(QStringLiteral("Command4"), QStringLiteral("日に変更"), this);
    thresholdRow->addWidget(change);
    m_thresholdText = makeLabel(QStringLiteral("fhimsg"), QString(), this);
    thresholdRow->addWidget(m_thresholdText);
    thresholdRow->addStretch();
    layout->addLayout(thresholdRow);

    // Column 0 stays empty. fillAbsenceList writes the four values into columns 1 to 4, and
    // onRowClicked reads the number from column 1.
    m_grid = new QTableWidget(0, 5, this);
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
    resize(platform::twipsToPixels(7500, this), platform::twipsToPixels(8000, this));

    connect(change, &QPushButton::clicked, this, &AbsenceWindow::changeAbsenceThreshold);
    connect(csv, &QPushButton::clicked, this, &AbsenceWindow::exportAbsenceCsv);
    // Any cell of a row opens that row's card; the column is ignored.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { onRowClicked(row); });
    common::ui::connectEndButton(end, this);
}

// The box and label get the stored text first, then the grid is reset and filled. A read failure
// or a missing 期 row returns before the grid is touched.
void AbsenceWindow::load()
{
    std::optional<QString> threshold;
    try {
        threshold = ReadAbsenceThreshold(m_context.master);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    if (!threshold) {
        platform::showMessage(kNoSettings);
        return;
    }
    m_threshold->setText(*threshold);
    showThreshold(*threshold);
    initAbsenceGrid();
    // value_or keeps the default if the stored text does not convert.
    fillAbsenceList(platform::values::toNumber(*threshold).value_or(kDefaultThreshold));
}

void AbsenceWindow::showThreshold(const QString& days) { m_thresholdText->setText(days + kThresholdSuffix); }

void AbsenceWindow::initAbsenceGrid()
{
    // Emptied before each fill, so a shorter list leaves no old rows behind.
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("学籍番号"), QStringLiteral("　氏　名"),
                                       QStringLiteral("最終出席日"), QStringLiteral("連続欠席数")});
    // Widths for columns 0 to 4; the first is the narrow empty column.
    const int widths[] = {300, 1300, 1200, 1200, 1200}; // twips
    for (int column = 0; column < 5; ++column)
        m_grid->setColumnWidth(column, platform::twipsToPixels(widths[column], this));
}

void AbsenceWindow::fillAbsenceList(double threshold)
{
    std::vector<AbsenceRow> rows;
    try {
        rows = LoadAbsenceList(m_context, threshold);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    // Painting is held off while every item is set, then turned back on once.
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const QStringList values = rows[static_cast<size_t>(row)].values();
        // Even rows are white and odd rows grey: row 0 white, row 1 grey, row 2 white.
        const QColor band = row % 2 == 0 ? QColor(255, 255, 255) : QColor(192, 192, 192);
        for (int column = 1; column <= values.size(); ++column) {
            auto* item = new QTableWidgetItem(values.at(column - 1));
            item->setBackground(band);
            // Only the student number column gets an explicit left-top alignment.
            if (column == 1)
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_grid->setItem(row, column, item);
        }
    }
    m_grid->setUpdatesEnabled(true);
}

// ChangeAbsenceThreshold does the number check, the range check, the 期 row check and the store.
// This method only maps its outcome to a message and, when the value is stored, refreshes the
// label and the grid.
void AbsenceWindow::changeAbsenceThreshold()
{
    const QString typed = m_threshold->text();
    ThresholdChange outcome;
    try {
        outcome = ChangeAbsenceThreshold(m_context.master, typed);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    switch (outcome) {
    case ThresholdChange::NotANumber:
        platform::showMessage(kTypeDays);
        // Focus goes back to the box for the two input errors, but not for a missing settings row.
        m_threshold->setFocus();
        return;
    case ThresholdChange::OutOfRange:
        platform::showMessage(kDaysRange);
        m_threshold->setFocus();
        return;
    case ThresholdChange::NoSettingsRow:
        platform::showMessage(kNoSettings);
        return;
    case ThresholdChange::Stored:
        break;
    }
    showThreshold(typed);
    initAbsenceGrid();
    // Stored is returned only after toNumber succeeded on this same text, so the dereference has a
    // value.
    fillAbsenceList(*platform::values::toNumber(typed));
}

// Asks for a path, remembers its folder, then reloads the list from the database using the box's
// current number. It does not read the grid, so the file follows the box even when the grid shows
// another threshold.
void AbsenceWindow::exportAbsenceCsv()
{
    QString path;
    try {
        path = common::askCsvSavePath(m_context.master, common::AbsenceListCsv);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    // An empty path ends the export with nothing written.
    if (path.isEmpty())
        return;
    try {
        // The folder is saved before the threshold is checked, so it is remembered even when
        // nothing is exported.
        common::SaveFolder(m_context.master, common::AbsenceListCsv, path);
        // The export takes the box as it stands, edited or not; a box without a number exports nothing.
        const std::optional<double> threshold = platform::values::toNumber(m_threshold->text());
        if (!threshold) {
            platform::showMessage(kTypeDays);
            m_threshold->setFocus();
            return;
        }
        const std::vector<AbsenceRow> rows = LoadAbsenceList(m_context, *threshold);
        // An empty list writes no file and shows no message.
        if (rows.empty())
            return;
        WriteAbsenceCsv(path, rows);
        platform::showMessage(kCsvDone);
    } catch (const platform::Failure& failure) {
        // Any failure from saving the folder, loading or writing is reported with the CSV failure
        // text in front.
        common::reportFailureAs(kCsvFailed, failure.message());
    }
}

void AbsenceWindow::onRowClicked(int row)
{
    // Column 1 holds the number; a click beside the rows opens nothing.
    const QTableWidgetItem* number = m_grid->item(row, 1);
    if (!number || number->text().isEmpty())
        return;
    recordcard::showRecordCard(m_context, number->text(), this);
}

AbsenceWindow* startAbsentwatch(common::AppContext& context)
{
    auto* window = new AbsenceWindow(context);
    // keepIfStarted gets the window and Needs::Both; on false nothing more is done and nullptr
    // comes back.
    if (!common::ui::keepIfStarted(window, context, common::Needs::Both))
        return nullptr;
    // Shown before load, so load's messages appear over a window already on screen.
    window->show();
    window->load();
    return window;
}

} // namespace absentwatch
