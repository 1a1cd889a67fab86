#pragma once
#include "routines/PupilrollState.h"
#include <QWidget>

class QLabel;
class QTableWidget;

namespace pupilroll {

// 出席確認個人: one student's subjects day by day; unregistered subjects in red.
class SubjectMarksWindow : public QWidget {
    Q_OBJECT
public:
    explicit SubjectMarksWindow(PupilrollState& state, QWidget* parent = nullptr);
    void load();

private:
    void buildSubjectMarks();
    void exportCsv();
    void showRecordCard();

    PupilrollState& m_state;
    QLabel* m_number;
    QLabel* m_name;
    QTableWidget* m_grid;
};

} // namespace pupilroll
