#pragma once
#include "common/AppContext.h"
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace settings {

// 初期設定1: the settings row 期 and the data and master resets.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(common::AppContext& context, QWidget* parent = nullptr);

    // Puts the stored settings into the boxes.
    void load();

private:
    void onChooseFolder();
    void onSave();

    common::AppContext& m_context;
    QLineEdit* m_termStart = nullptr;        // fksymd
    QLineEdit* m_termEnd = nullptr;          // fkeymd
    QLineEdit* m_segment = nullptr;          // fip
    QLineEdit* m_login = nullptr;            // fidpass
    QLineEdit* m_readerFolder = nullptr;     // fdir
    QPlainTextEdit* m_terminalsRoot = nullptr; // ffile
};

// The program's start: the start-up frame, then the window with the stored settings. Nothing comes back
// when the start failed (the user has been told why).
SettingsWindow* startSettings(common::AppContext& context);

} // namespace settings
