#pragma once
#include <QWidget>

class QComboBox;

namespace subjroll {
struct SubjrollState;

// The window 外部出力: the output patterns and the pattern CSV of the subject chosen in the review.
class PatternExportWindow : public QWidget {
    Q_OBJECT
public:
    explicit PatternExportWindow(SubjrollState& state, QWidget* parent = nullptr);
    void load();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadPatternList();
    void RefreshPatternList();
    void CheckPatternExists();
    void OpenPatternEditor();
    void onExport();

    SubjrollState& m_state;
    QComboBox* m_pattern = nullptr; // fpt
};

} // namespace subjroll
