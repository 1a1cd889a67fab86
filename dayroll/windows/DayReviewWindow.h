#pragma once
#include "routines/DayReview.h"
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace dayroll {
class AttendanceCorrectionDialog;

// 出席確認: dayroll's start-up window. One subject's authenticated lesson listed by card number or entry
// time, opened row by row in the correction dialog, a card added, the lesson reverted to the
// unauthenticated state, and the subject's day written as CSV.
class DayReviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit DayReviewWindow(DayrollState& state, QWidget* parent = nullptr);

    // The start-up: centred, connections opened, subjects and period times loaded. False when the
    // program cannot go on (the user has been told why).
    bool start();
    // Lists the chosen lesson again in the current order, when both pickers hold text.
    void refresh();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void initDayGrid();
    void showDayGrid();
    // Lists the lesson the pickers name; the failure's message (and an empty grid) when it cannot be read.
    std::optional<QString> listDayGrid();
    void loadSubjectList();
    void fillLessonList();

    void subjectPicked();
    void lessonPicked();
    void showInOrder(const QString& order);
    void rowClicked(int row);
    void addCard();
    void revertLesson();
    void exportCsv();

    // The lesson the pickers name, after the checks every button makes; nullopt after a message.
    std::optional<LessonKey> checkedLesson();
    QString subjectCode() const;
    void openCorrectionDialog();

    DayrollState& m_state;
    QPointer<AttendanceCorrectionDialog> m_dialog;
    bool m_refreshFailureTold = false;

    QComboBox* m_subject = nullptr; // fkamoku
    QComboBox* m_lesson = nullptr;  // fymd
    QLineEdit* m_count = nullptr;   // fninsu
    QTableWidget* m_grid = nullptr; // MSFlexGrid1
};

// The program's start: the window's start-up, then the window. Nothing comes back when the start failed
// (the user has been told why).
DayReviewWindow* startDayroll(DayrollState& state);

} // namespace dayroll
