/*
 * Builds the start-up window pupilload1 and routes its buttons to the import routines, the file
 * preview and the student master editor. The file box feeds both imports and the preview. The full
 * import takes only the path, while the simple import also takes the subject picker's text and the
 * encoding chosen by the UTF/SJIS pair. The preview and the editor are each held in a QPointer, so
 * one window of each kind is reused while it stays visible. startPupilload runs the start-up frame
 * first and creates this window only when the frame succeeds.
 */
#include "ImportWindow.h"
#include "common/ProgramLog.h"
#include "PreviewWindow.h"
#include "StudentEditorWindow.h"
#include "common/FolderMemory.h"
#include "common/SubjectPicker.h"
#include "common/ui/Controls.h"
#include "common/ui/ImportFileChoice.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "routines/StudentImport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pupilload {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;
using common::ui::makeTitle;
using common::ui::named;

ImportWindow::ImportWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("pupilload1"));
    setWindowTitle(QStringLiteral("pupilload"));
    // The window deletes itself when closed, so a caller keeping the pointer from showImportWindow
    // must not use it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("pupilload"), this);
    auto* end = makeButton(QStringLiteral("Command3"), QStringLiteral("終了"), this);
    auto* browse = makeButton(QStringLiteral("Command1"), QStringLiteral("ファイル検索"), this);
    m_file = makeLineEdit(QStringLiteral("Text1"), this);
    auto* fullImport = makeButton(QStringLiteral("Command2"), QStringLiteral("取込"), this);
    auto* editor = makeButton(QStringLiteral("Command4"), QStringLiteral("学生マスター修正 "), this);
    auto* line = named(new QFrame(this), QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    m_utf16 = named(new QCheckBox(QStringLiteral("UTF-8,16"), this), QStringLiteral("Check1"));
    m_sjis = named(new QCheckBox(QStringLiteral("SJIS"), this), QStringLiteral("Check2"));
    m_tab = named(new QCheckBox(QStringLiteral("タブ"), this), QStringLiteral("Check3"));
    m_comma = named(new QCheckBox(QStringLiteral("カンマ"), this), QStringLiteral("Check4"));
    m_subject = named(new QComboBox(this), QStringLiteral("fkamoku"));
    // Editable so a subject can be typed; NoInsert keeps typed text out of the list, and
    // currentText still hands it to ImportStudentsSimple as typed.
    m_subject->setEditable(true);
    m_subject->setInsertPolicy(QComboBox::NoInsert);
    m_subject->setMinimumWidth(platform::twipsToPixels(3000, this));
    auto* preview = makeButton(QStringLiteral("Command6"), QStringLiteral("データ確認 "), this);
    auto* simpleImport = makeButton(QStringLiteral("Command5"), QStringLiteral("簡易取込"), this);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(end);
    layout->addLayout(top);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(browse);
    fileRow->addWidget(m_file, 1);
    layout->addLayout(fileRow);
    auto* fullRow = new QHBoxLayout;
    fullRow->addStretch();
    fullRow->addWidget(fullImport);
    fullRow->addWidget(editor);
    layout->addLayout(fullRow);
    layout->addWidget(line);
    auto* heading = new QHBoxLayout;
    heading->addWidget(makeLabel(QStringLiteral("Label7"), QStringLiteral("簡易登録"), this));
    heading->addWidget(
        makeLabel(QStringLiteral("Label2"), QStringLiteral("（学生マスターと履修データー同時登録をする場合）"), this));
    heading->addStretch();
    layout->addLayout(heading);
    auto* options = new QGridLayout;
    options->addWidget(makeLabel(QStringLiteral("Label5"), QStringLiteral("文字コード"), this), 0, 0);
    options->addWidget(m_utf16, 0, 1);
    options->addWidget(m_sjis, 0, 2);
    options->addWidget(makeLabel(QStringLiteral("Label6"), QStringLiteral("区切文字"), this), 1, 0);
    options->addWidget(m_tab, 1, 1);
    options->addWidget(m_comma, 1, 2);
    options->setColumnStretch(3, 1);
    layout->addLayout(options);
    layout->addWidget(makeLabel(QStringLiteral("Label4"), QStringLiteral("（上記ファイル名も入力が必要です）"), this));
    auto* subjectRow = new QHBoxLayout;
    subjectRow->addWidget(makeLabel(QStringLiteral("Label3"), QStringLiteral("科目"), this));
    subjectRow->addWidget(m_subject, 1);
    layout->addLayout(subjectRow);
    auto* simpleRow = new QHBoxLayout;
    simpleRow->addStretch();
    simpleRow->addWidget(preview);
    simpleRow->addWidget(simpleImport);
    layout->addLayout(simpleRow);
    // The width comes from twips, and the height from the size hint of the finished layout, so
    // this must follow all the addLayout calls.
    resize(platform::twipsToPixels(8000, this), sizeHint().height());

    // setChecked emits no clicked signal, so these defaults do not trigger the pairBoxes lambdas
    // and the partner boxes simply start unticked.
    m_utf16->setChecked(true);
    m_tab->setChecked(true);
    pairBoxes(m_utf16, m_sjis);
    pairBoxes(m_tab, m_comma);

    connect(browse, &QPushButton::clicked, this, &ImportWindow::onBrowse);
    connect(fullImport, &QPushButton::clicked, this, &ImportWindow::onFullImport);
    connect(simpleImport, &QPushButton::clicked, this, &ImportWindow::onSimpleImport);
    connect(preview, &QPushButton::clicked, this, &ImportWindow::onPreview);
    connect(editor, &QPushButton::clicked, this, &ImportWindow::onEditor);
    common::ui::connectEndButton(end, this);
}

void ImportWindow::pairBoxes(QCheckBox* first, QCheckBox* second)
{
    // Exactly one box of a pair is ticked: a click sets the partner to the opposite of the clicked box.
    connect(first, &QCheckBox::clicked, second, [second](bool checked) { second->setChecked(!checked); });
    // Clicking a box that is already ticked unticks it and ticks its partner; for example,
    // clicking a ticked "UTF-8,16" leaves only SJIS ticked, so a pair never ends with neither
    // ticked.
    connect(second, &QCheckBox::clicked, first, [first](bool checked) { first->setChecked(!checked); });
}

void ImportWindow::load()
{
    // The list is cleared before the read, so if the subject master cannot be read the picker is
    // left empty after the failure report.
    m_subject->clear();
    try {
        m_subject->addItems(common::LoadSubjectMasterList(m_context.master));
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
    // No item is selected and the edit text is empty, so the simple import starts with no subject.
    m_subject->setCurrentIndex(-1);
    m_subject->setEditText(QString());
}

platform::TextEncoding ImportWindow::chosenEncoding() const
{
    // Only the UTF box is read: because pairBoxes keeps exactly one box of the pair ticked, an
    // unticked UTF box means SJIS.
    return m_utf16->isChecked() ? platform::TextEncoding::Utf16LE : platform::TextEncoding::Cp932;
}

void ImportWindow::onBrowse()
{
    common::ui::chooseImportFile(m_file, m_context.master, common::StudentImportFile);
}

void ImportWindow::onFullImport()
{
    // Both input refusals, including NoSubject, return focus to the file box. Refused keeps the
    // path so the file can be corrected and imported again, while Finished empties the box.
    switch (ImportStudentsFull(m_context, m_file->text())) {
    case ImportEnd::NoFileName:
    case ImportEnd::NoSubject:
        m_file->setFocus();
        break;
    case ImportEnd::Refused:
        break;
    case ImportEnd::Finished:
        m_file->clear();
        break;
    }
}

void ImportWindow::onSimpleImport()
{
    // currentText passes either the chosen item or the typed text. Finished resets the picker the
    // same way load does.
    switch (ImportStudentsSimple(m_context, m_file->text(), m_subject->currentText(), chosenEncoding())) {
    case ImportEnd::NoFileName:
    case ImportEnd::NoSubject:
        m_file->setFocus();
        break;
    case ImportEnd::Refused:
        break;
    case ImportEnd::Finished:
        m_file->clear();
        m_subject->setCurrentIndex(-1);
        m_subject->setEditText(QString());
        break;
    }
}

void ImportWindow::onPreview()
{
    // An empty path is refused here with the import routines' own message, before any preview
    // window is made.
    if (m_file->text().isEmpty()) {
        platform::showMessage(kNoFileMessage);
        m_file->setFocus();
        return;
    }
    // An open preview is brought forward as it is; a closed one (deleted once events run) reads the file anew.
    if (!m_preview || !m_preview->isVisible()) {
        // A new preview reads the path and encoding only once, here; changing the boxes while it
        // stays open has no effect until it is closed and opened again.
        m_preview = new PreviewWindow;
        m_preview->show();
        platform::CenterForm(m_preview);
        m_preview->load(m_file->text(), chosenEncoding());
        return;
    }
    // A visible preview is only brought forward and keeps the lines it read earlier.
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

void ImportWindow::onEditor()
{
    if (!m_editor || !m_editor->isVisible()) {
        // The editor is reused in the same way as the preview. It gets the context by reference,
        // so the context must outlive it.
        m_editor = new StudentEditorWindow(m_context);
        m_editor->show();
        platform::CenterForm(m_editor);
        m_editor->load();
        return;
    }
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
}

ImportWindow* showImportWindow(common::AppContext& context)
{
    auto* window = new ImportWindow(context);
    window->show();
    platform::CenterForm(window);
    // load runs after show and centring and is what fills the subject picker; until it runs the
    // picker is empty.
    window->load();
    return window;
}

ImportWindow* startPupilload(common::AppContext& context)
{
    // With no parent and Needs::Both passed to the frame, a failed start creates no window and
    // returns nullptr.
    if (!common::ui::runStartupFrame(nullptr, context, common::Needs::Both))
        return nullptr;
    return showImportWindow(context);
}

} // namespace pupilload
