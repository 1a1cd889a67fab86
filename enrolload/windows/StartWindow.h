#pragma once
#include <QPointer>
#include "common/AppContext.h"
#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace common {
struct AppContext;
}

namespace enrolload {

class RegistrationEditorWindow;

// enrolload, the start window: the registration import, the switch 期.risyu and the editor.
class StartWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartWindow(common::AppContext& context, QWidget* parent = nullptr);
    // Shows the stored switch.
    void load();

private:
    void onBrowse();
    void onImport();
    void onSwitchClicked(bool ticked);
    void onEditor();

    common::AppContext& m_context;
    QLineEdit* m_file = nullptr;    // Text1
    QCheckBox* m_switch = nullptr;  // frisyu
    QPointer<RegistrationEditorWindow> m_editor;
};

// Makes the start window after the start-up frame, shows it and fills it.
StartWindow* showStartWindow(common::AppContext& context);

// The program's start: the start-up frame, then the start window shown and filled. Nothing comes back
// when the start failed (the user has been told why).
StartWindow* startEnrolload(common::AppContext& context);

} // namespace enrolload
