#pragma once
#include "common/AppContext.h"
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace subjlist {

// Form1: the subject list, the editor of one subject, the subject import and the transfer to the readers.
class SubjectMasterWindow : public QWidget {
    Q_OBJECT
public:
    explicit SubjectMasterWindow(common::AppContext& context, QWidget* parent = nullptr);

    // Fills the list; the editor starts on a new entry.
    void load();

private:
    void fillGrid();
    void startNewEntry(bool showNewLabel);
    void setCodeEditable(bool editable);
    void onGridClicked(int row);
    void onNew();
    void onSave();
    void onDelete();
    void onChooseFile();
    void onImport();
    void onTransfer();

    common::AppContext& m_context;
    QLineEdit* m_path = nullptr;       // Text1
    QLineEdit* m_code = nullptr;       // fkmno
    QLineEdit* m_name = nullptr;       // fkmna
    QLineEdit* m_planned = nullptr;    // ftani
    QLineEdit* m_minimum = nullptr;    // fsaitei
    QPushButton* m_delete = nullptr;   // bt_del
    QPushButton* m_new = nullptr;      // bt_act
    QTableWidget* m_grid = nullptr;    // MSFlexGrid1
};

// The program's start: the start-up frame, then the window with the subject list. Nothing comes back when
// the start failed (the user has been told why).
SubjectMasterWindow* startSubjlist(common::AppContext& context);

} // namespace subjlist
