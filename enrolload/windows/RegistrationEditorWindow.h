#pragma once
#include <QWidget>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace common {
struct AppContext;
}

namespace enrolload {

// 履修修正: one subject's registrations; add a student, drop or restore a registration with its 履修 cell,
// type the score into the 得点 column through a floating editor.
class RegistrationEditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit RegistrationEditorWindow(common::AppContext& context, QWidget* parent = nullptr);
    // Fills the subject picker; the list stays blank until a subject is chosen.
    void load();

    static constexpr int kNumberColumn = 1;
    static constexpr int kRegisteredColumn = 3;
    static constexpr int kScoreColumn = 4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString subject() const;
    void onSubjectChosen();
    void showStudentName();
    void onAdd();
    void onCellClicked(int row, int column);
    void initRegistrationGrid();
    void fillRegistrationGrid();
    bool beginCellEdit(const QString& typed, bool keepCellText);
    bool handleEditorKey(int key);
    void storeScore();
    void leaveEditor();
    void moveCurrentCell(int key);

    common::AppContext& m_context;
    QComboBox* m_subject = nullptr; // fkamoku
    QLineEdit* m_gno = nullptr;     // fgno
    QLineEdit* m_gname = nullptr;   // fgname
    QTableWidget* m_grid = nullptr; // MSFlexGrid1
    QLineEdit* m_editor = nullptr;  // Text1
    int m_editedRow = -1;           // the registration row the floating editor was opened on
};

} // namespace enrolload
