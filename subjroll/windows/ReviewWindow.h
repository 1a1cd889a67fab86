#pragma once
#include "common/AppContext.h"
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace subjroll {
struct SubjrollState;

// subjroll's start-up window 出席確認: one subject's registered students by lesson, with marks and rates.
class ReviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReviewWindow(SubjrollState& state, QWidget* parent = nullptr);

    // After the start-up frame: the subject list; the grid keeps its design state.
    void load();

    // How a clicked student's record card is shown (tests watch the call).
    using RecordCardOpener = std::function<void(common::AppContext&, const QString&, QWidget*)>;
    void setRecordCardOpener(RecordCardOpener opener) { m_openRecordCard = std::move(opener); }

private:
    void designGrid();
    void onSubjectChosen();
    void InitSubjectGrid();
    void BuildSubjectGrid();
    bool subjectChosen();
    void onOrder(int order);
    void onPatternExport();
    void onSubjectCsv();
    void onGridClicked(int row);

    SubjrollState& m_state;
    RecordCardOpener m_openRecordCard;

    QComboBox* m_subject = nullptr; // fkamoku
    QLineEdit* m_count = nullptr;   // fninsu
    QTableWidget* m_grid = nullptr; // MSFlexGrid1
};

// The program's start: the start-up frame, then the review window with its subjects. Nothing comes back
// when the start failed (the user has been told why).
ReviewWindow* startSubjroll(SubjrollState& state);

} // namespace subjroll
