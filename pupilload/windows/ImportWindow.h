#pragma once
#include "platform/TextFile.h"
#include <QPointer>
#include "common/AppContext.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace common {
struct AppContext;
}

namespace pupilload {

class PreviewWindow;
class StudentEditorWindow;

// pupilload1, the start-up window: the import file, the full and the simple import, the preview and the
// student master editor.
class ImportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ImportWindow(common::AppContext& context, QWidget* parent = nullptr);

    // Fills the subject picker (once, at start).
    void load();
    // The encoding of the simple import and the preview: "UTF-8,16" ticked reads UTF-16LE, "SJIS" CP932.
    platform::TextEncoding chosenEncoding() const;

private:
    void onBrowse();
    void onFullImport();
    void onSimpleImport();
    void onPreview();
    void onEditor();
    void pairBoxes(QCheckBox* first, QCheckBox* second);

    common::AppContext& m_context;
    QLineEdit* m_file = nullptr;     // Text1
    QComboBox* m_subject = nullptr;  // fkamoku
    QCheckBox* m_utf16 = nullptr;    // Check1
    QCheckBox* m_sjis = nullptr;     // Check2
    QCheckBox* m_tab = nullptr;      // Check3
    QCheckBox* m_comma = nullptr;    // Check4
    QPointer<StudentEditorWindow> m_editor;
    QPointer<PreviewWindow> m_preview;
};

// Makes the start-up window after the start-up frame, shows it and fills it.
ImportWindow* showImportWindow(common::AppContext& context);

// The program's start: the start-up frame, then the import window shown and filled. Nothing comes back
// when the start failed (the user has been told why).
ImportWindow* startPupilload(common::AppContext& context);

} // namespace pupilload
