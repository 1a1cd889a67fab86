#pragma once
#include "AdditionDialog.h"
#include "PhotoWindow.h"
#include "routines/HandrollState.h"
#include "routines/ManualWorkTable.h"
#include <QPointer>
#include <QWidget>
#include <vector>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace handroll {

// handroll: one lesson's attendance entered by hand, from the registrations, and authenticated.
class ManualEntryWindow : public QWidget {
    Q_OBJECT
public:
    explicit ManualEntryWindow(HandrollState& state, QWidget* parent = nullptr);

    // Start-up once the connections are open: period times, subjects, today's date and the unfinished
    // lesson of the work table, if there is one.
    void start();
    // 0 when the lesson is ready (seeded now, left as it was, or refused with a message), 1 when an input
    // is missing or invalid.
    int dataset();
    // What becomes of the window each time it becomes active again.
    void refresh();

    AdditionDialog* additionDialog() const { return m_addition; }
    PhotoWindow* photoWindow() const { return m_photo; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void InitManualGrid();
    void FillManualGrid();
    void subjectPicked();
    void periodEntered();
    void gridClicked(int row, int column);
    void paintRow(int gridRow, const QColor& colour);
    // The colour of a row that is not highlighted: yellow for a judgement other than present, else the
    // band (evenBand on even rows, white on odd ones).
    QColor restingColour(int gridRow, const QColor& evenBand) const;
    void clearLesson();
    void addStudent();
    void authenticate();
    void end();

    HandrollState& m_state;
    std::vector<ManualGridRow> m_rows; // the rows the grid lists
    int m_highlightedRow = 0;          // HighlightedRow: grid row numbered from the header row 0
    bool m_refreshFailureTold = false;
    QPointer<AdditionDialog> m_addition;
    QPointer<PhotoWindow> m_photo;

    QComboBox* m_subject = nullptr; // fkamoku
    QLineEdit* m_date = nullptr;    // fymd
    QLineEdit* m_period = nullptr;  // fjigen
    QLineEdit* m_count = nullptr;   // fninsu
    QTableWidget* m_grid = nullptr; // MSFlexGrid1
};

// The program's start: the start-up frame, then the window with an unfinished lesson resumed. Nothing
// comes back when the start failed (the user has been told why).
ManualEntryWindow* startHandroll(HandrollState& state);

} // namespace handroll
