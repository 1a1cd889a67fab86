#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace common {
struct AppContext;
}

namespace pupilload {
struct StudentRecord;

// 学生マスター修正: the student list, the entry fields in new-entry or edit mode, save, delete and the
// spare field's caption.
class StudentEditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit StudentEditorWindow(common::AppContext& context, QWidget* parent = nullptr);
    // Reads the caption and fills the list.
    void load();

private:
    void refreshList();
    void initStudentGrid();
    void fillStudentGrid();
    void onStudentClicked(int row);
    void onSave();
    void onDelete();
    void onCaptionEntered();
    void enterNewEntryMode();
    void enterEditMode();
    StudentRecord boxes() const;

    common::AppContext& m_context;
    QTableWidget* m_grid = nullptr;    // MSFlexGrid1
    QLabel* m_mode = nullptr;          // bt_act
    QLineEdit* m_caption = nullptr;    // fyobi1n
    QLineEdit* m_gno = nullptr;        // fgno
    QLineEdit* m_gname = nullptr;      // fGname
    QLineEdit* m_gkna = nullptr;       // fGkna
    QLineEdit* m_yobi1 = nullptr;      // fyobi1
    QLineEdit* m_mailadd = nullptr;    // fmailadd
    QLineEdit* m_mailaddo1 = nullptr;  // fmailaddo1
    QLineEdit* m_mailaddo2 = nullptr;  // fmailaddo2
    QLineEdit* m_gakunen = nullptr;    // fgakunen
    QLineEdit* m_gakubu = nullptr;     // fgakubu
    QLineEdit* m_gakka = nullptr;      // fgakka
    QPushButton* m_save = nullptr;     // bt_kosin
    QPushButton* m_delete = nullptr;   // bt_del
};

} // namespace pupilload
