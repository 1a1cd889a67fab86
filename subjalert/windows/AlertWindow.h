#pragma once
#include "common/AppContext.h"
#include <QWidget>

class QTableWidget;

namespace subjalert {

// subjalert's start-up window 出席確認: students whose margin in a subject is below three lessons. A click
// opens the record card; the list goes to a CSV file.
class AlertWindow : public QWidget {
    Q_OBJECT
public:
    // The context holds the program's connections and outlives the window (the card may stay open).
    explicit AlertWindow(common::AppContext& context, QWidget* parent = nullptr);

    // After the start-up frame: the list, built once.
    void load();

private:
    void initAlertGrid();
    void buildAlertList();
    void onRowClicked(int row);
    void exportAlertCsv();

    common::AppContext& m_context;
    QTableWidget* m_grid = nullptr; // MSFlexGrid1
};

// The program's start: the start-up frame, then the list shown and filled. Nothing comes back when the
// start failed (the user has been told why). The context must outlive the program: a record card opened
// from the list may outlast the list window.
AlertWindow* startSubjalert(common::AppContext& context);

} // namespace subjalert
