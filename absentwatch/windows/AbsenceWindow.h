#pragma once
#include "common/AppContext.h"
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace absentwatch {

// absentwatch's start-up window: students with a run of days without attendance at or above the threshold.
// A click opens the record card; the threshold can be changed; the list goes to a CSV file.
class AbsenceWindow : public QWidget {
    Q_OBJECT
public:
    // The context holds the program's connections and outlives the window (the card may stay open).
    explicit AbsenceWindow(common::AppContext& context, QWidget* parent = nullptr);

    // After the start-up frame: the stored threshold, then the list.
    void load();

private:
    void showThreshold(const QString& days);
    void initAbsenceGrid();
    void fillAbsenceList(double threshold);
    void changeAbsenceThreshold();
    void exportAbsenceCsv();
    void onRowClicked(int row);

    common::AppContext& m_context;
    QLineEdit* m_threshold = nullptr;   // fhi
    QLabel* m_thresholdText = nullptr;  // fhimsg
    QTableWidget* m_grid = nullptr;     // MSFlexGrid1
};

// The program's start: the start-up frame, then the list shown and filled. Nothing comes back when the
// start failed (the user has been told why). The context must outlive the program: a record card opened
// from the list may outlast the list window.
AbsenceWindow* startAbsentwatch(common::AppContext& context);

} // namespace absentwatch
