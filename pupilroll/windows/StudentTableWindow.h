#pragma once
#include "routines/PupilrollState.h"
#include <QPointer>
#include <QWidget>

class QTableWidget;

namespace pupilroll {

// 出席確認: every student's 31 days; a click opens the student's subject view.
class StudentTableWindow : public QWidget {
    Q_OBJECT
public:
    explicit StudentTableWindow(PupilrollState& state, QWidget* parent = nullptr);
    // Reads the window start and fills the list (once: nothing refreshes it later).
    void load();

private:
    void buildStudentTable();
    void exportCsv();
    void openSubjectView(int row);

    PupilrollState& m_state;
    QTableWidget* m_grid;
};

// Makes the list window on open connections, loads and shows it.
StudentTableWindow* showStudentTable(PupilrollState& state);

// The program's start: the start-up frame, then the list shown and filled. Nothing comes back when the
// start failed (the user has been told why).
StudentTableWindow* startPupilroll(PupilrollState& state);

} // namespace pupilroll
