#pragma once
#include "common/AppContext.h"
#include "routines/CounselNotes.h"
#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace recordcard {

// The record card 分析2_msg ("カルテ"): one student's dated counselling entries, photo, history and subject
// summary. It uses the host program's connections and data folder; closing it saves the shown entry,
// and so does leaving it for another entry (新規, a history row).
class RecordCardWindow : public QWidget {
    Q_OBJECT
public:
    explicit RecordCardWindow(common::AppContext& context);

    // The opening steps for the student in cardSelection(): every box starts empty, the date box on today.
    void openForSelection();
    // SaveEntry for what the card shows, with its messages. False when some of it could not be stored (a
    // date or question set box that holds none, a failing database).
    bool saveShownEntry();
    QString shownStudentNo() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initHistoryGrid();
    void loadEntryHistory();
    void loadPhoto();
    void loadEntry();
    void loadSubjectSummary();
    // Another entry is to be shown: the shown one is stored first, and the history shows it. False (the
    // shown entry stays, its message told) when it could not be stored whole.
    bool saveBeforeLeavingEntry();
    void newEntry();
    void onHistoryClicked(int row);
    void lookupQuestions();
    void onDateEntered();
    void clearAnswers();
    void showQuestionTexts(const QuestionTexts& texts);
    EntryForm shownForm() const;

    common::AppContext& m_context;

    QLabel* m_number = nullptr;       // fc_Gno
    QLabel* m_name = nullptr;         // fc_Gname
    QLabel* m_photo = nullptr;        // Image1
    QLineEdit* m_date = nullptr;      // fc_ymd
    QLineEdit* m_title = nullptr;     // fc_taitol
    QPlainTextEdit* m_note = nullptr; // fc_msg
    QLineEdit* m_questionSet = nullptr; // fc_akbn
    std::array<QLabel*, kQuestions> m_questionTexts{};                       // Label_c1_0 .. 4
    std::array<std::array<QCheckBox*, kAnswerBoxes>, kQuestions> m_answers{}; // Option1_c1_0 .. Option1_c5_4
    QTableWidget* m_history = nullptr; // MSFlexGrid_c
    QTableWidget* m_summary = nullptr; // MSFlexGrid1
    QPushButton* m_newEntry = nullptr; // Command1
    QPushButton* m_end = nullptr;      // bt_end
};

} // namespace recordcard
