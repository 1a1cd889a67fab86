#pragma once
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace subjroll {
struct SubjrollState;
struct OutputPattern;
enum class PatternBox;

// The editor パターン追加: looks up, adds, changes and deletes output patterns.
class PatternEditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit PatternEditorWindow(SubjrollState& state, QWidget* parent = nullptr);
    // Shows the pattern state.selectedPatternNo.
    void load();

private:
    void ShowEditedPattern();
    void LookupPattern();
    void onSave();
    void onDelete();
    void showSpareFieldCaption();
    void fillFromPattern(const OutputPattern& pattern);
    void emptyPatternBoxes();
    void focusBox(PatternBox box);

    SubjrollState& m_state;
    QLineEdit* m_number = nullptr;           // fpt_no
    QLineEdit* m_name = nullptr;             // fpt_name
    std::array<QLineEdit*, 5> m_texts{};     // fpt_0 .. fpt_4
    std::array<QLineEdit*, 3> m_headings{};  // fpt_h1 .. fpt_h3
    QLabel* m_spareCaption = nullptr;        // fpt_h3n
    QPushButton* m_save = nullptr;           // bt_koushi
    QPushButton* m_delete = nullptr;         // bt_del
};

} // namespace subjroll
