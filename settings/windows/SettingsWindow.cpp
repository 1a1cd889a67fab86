/*
 * Builds and runs the settings window: term date boxes, reader connection boxes, the terminals'
 * data folder with a folder chooser, Save and End, and the two reset buttons. startSettings makes
 * the window, lets common::ui::keepIfStarted accept or refuse it, then load fills the boxes from 期
 * before the window is shown. Save checks the dates here so it can move the focus, then hands the
 * six texts to saveTermSettings. Database failures while loading or saving are caught and
 * reported, not passed up.
 */
#include "SettingsWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WindowPlacement.h"
#include "routines/Resets.h"
#include "routines/TermSettings.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace settings {

using common::ui::makeButton;
using common::ui::makeLineEdit;
using common::ui::makeTitle;

namespace {

QLabel* label(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

} // namespace

SettingsWindow::SettingsWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("初期設定1"));
    setWindowTitle(QStringLiteral("初期設定"));
    // Qt deletes the window once it is closed, so nothing else has to free it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = makeTitle(QStringLiteral("Label1"), QStringLiteral("初期設定"), this, 6);

    // Term.
    m_termStart = makeLineEdit(QStringLiteral("fksymd"), this);
    m_termEnd = makeLineEdit(QStringLiteral("fkeymd"), this);
    auto* term = new QGroupBox(QStringLiteral("期間設定"), this);
    auto* termGrid = new QGridLayout(term);
    termGrid->addWidget(m_termStart, 0, 0);
    termGrid->addWidget(label(term, QStringLiteral("～")), 0, 1);
    termGrid->addWidget(m_termEnd, 0, 2);
    termGrid->addWidget(label(term, QStringLiteral("例　2009/10/01")), 1, 0);
    termGrid->addWidget(label(term, QStringLiteral("例　2010/03/20")), 1, 2);

    // Reader data.
    m_segment = makeLineEdit(QStringLiteral("fip"), this);
    m_login = makeLineEdit(QStringLiteral("fidpass"), this);
    // The login is a secret: masked after loading and while typing.
    m_login->setEchoMode(QLineEdit::Password);
    m_readerFolder = makeLineEdit(QStringLiteral("fdir"), this);
    m_terminalsRoot = new QPlainTextEdit(this);
    m_terminalsRoot->setObjectName(QStringLiteral("ffile"));
    // Tab moves on to the next control instead of inserting a tab into the folder text.
    m_terminalsRoot->setTabChangesFocus(true);
    m_terminalsRoot->setMaximumHeight(70);
    auto* chooseFolder = makeButton(QStringLiteral("Command1"), QStringLiteral("ファイル検索"), this);

    auto* reader = new QGroupBox(QStringLiteral("出席データ接続指定 "), this);
    auto* readerGrid = new QGridLayout(reader);
    readerGrid->addWidget(label(reader, QStringLiteral("ネットワーク接続（ＬＡＮ）場合")), 0, 0, 1, 3);
    // Each entry becomes one grid row of caption, box and hint; they start under the LAN heading
    // at row 1, so they fill rows 1 to 3, row then points at the PDA heading on row 4, and the
    // folder box and chooser take row 5.
    const struct {
        const char* caption;
        QLineEdit* edit;
        const char* hint;
    } network[] = {
        {"セグメント", m_segment, "例　192.168.1"},
        // A placeholder that cannot be taken for a working login.
        {"ｉｄ:ｐａｓｓ", m_login, "例　ユーザー名:パスワード"},
        {"Dir", m_readerFolder, "例　/mnt"},
    };
    int row = 1;
    for (const auto& entry : network) {
        readerGrid->addWidget(label(reader, QString::fromUtf8(entry.caption)), row, 0);
        readerGrid->addWidget(entry.edit, row, 1);
        readerGrid->addWidget(label(reader, QString::fromUtf8(entry.hint)), row, 2);
        ++row;
    }
    readerGrid->addWidget(label(reader, QStringLiteral("ＰＤＡ場合のデータ格納場所")), row, 0, 1, 3);
    ++row;
    readerGrid->addWidget(m_terminalsRoot, row, 0, 1, 2);
    readerGrid->addWidget(chooseFolder, row, 2, Qt::AlignTop);

    auto* save = makeButton(QStringLiteral("Command2"), QStringLiteral("保存"), this);
    auto* end = makeButton(QStringLiteral("Command3"), QStringLiteral("終了"), this);

    auto* resets = new QGroupBox(QStringLiteral("データ・マスターの初期化を行います"), this);
    auto* resetRow = new QHBoxLayout(resets);
    auto* dataReset = makeButton(QStringLiteral("Command4"), QStringLiteral("データクリアー"), resets);
    auto* masterReset = makeButton(QStringLiteral("Command5"), QStringLiteral("マスタークリアー"), resets);
    resetRow->addWidget(dataReset);
    resetRow->addWidget(masterReset);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(end);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(term);
    layout->addWidget(reader);
    layout->addLayout(buttons);
    layout->addWidget(resets);

    connect(chooseFolder, &QPushButton::clicked, this, &SettingsWindow::onChooseFolder);
    connect(save, &QPushButton::clicked, this, &SettingsWindow::onSave);
    common::ui::connectEndButton(end, this);
    // The returned ResetEnd is dropped: each reset tells the user its outcome itself, and neither
    // empties 期, so the boxes here stay current.
    connect(dataReset, &QPushButton::clicked, this, [this] { runDataReset(m_context); });
    connect(masterReset, &QPushButton::clicked, this, [this] { runMasterReset(m_context); });
    platform::EnterMovesFocus::install(this);
    resize(640, 560);
}

void SettingsWindow::load()
{
    try {
        const std::optional<TermSettings> stored = loadTermSettings(m_context.master);
        // Without a row the user is told and every box stays empty.
        if (!stored) {
            platform::showMessage(kNoSettingsRowMessage);
            return;
        }
        m_termStart->setText(stored->termStart);
        m_termEnd->setText(stored->termEnd);
        m_segment->setText(stored->segment);
        m_login->setText(stored->login);
        m_readerFolder->setText(stored->readerFolder);
        m_terminalsRoot->setPlainText(stored->terminalsRoot);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

void SettingsWindow::onChooseFolder()
{
    // The user moves to the wanted folder and confirms the preset name; the folder is what counts.
    const QString chosen = platform::dialogs().saveFileName(
        QStringLiteral("ファイル検索"), QDir::home().filePath(kFolderDialogPresetName), QString());
    // An empty answer leaves the box as it was; otherwise the file part is dropped and only the
    // folder is stored.
    if (chosen.isEmpty())
        return;
    m_terminalsRoot->setPlainText(folderOfChosenPath(chosen));
}

void SettingsWindow::onSave()
{
    const TermSettings values{m_termStart->text(), m_termEnd->text(),     m_segment->text(),
                              m_login->text(),     m_readerFolder->text(), m_terminalsRoot->toPlainText()};
    // Checked here as well as in saveTermSettings so the focus can go to the box at fault: the
    // start box for StartNotADate, the end box for both other problems.
    if (const std::optional<TermProblem> problem = checkTermDates(values.termStart, values.termEnd)) {
        platform::showMessage(termProblemMessage(*problem));
        (*problem == TermProblem::StartNotADate ? m_termStart : m_termEnd)->setFocus();
        return;
    }
    try {
        // saveTermSettings answers false when 期 has no row, and that case gets its own message
        // instead of the saved one.
        platform::showMessage(saveTermSettings(m_context.master, values) ? kSavedMessage : kNothingStoredMessage);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
    }
}

SettingsWindow* startSettings(common::AppContext& context)
{
    auto* window = new SettingsWindow(context);
    // Sized to fit its layout before anything is loaded into it.
    window->adjustSize();
    // Both connections: the settings live in the master database, the resets reach the attendance one too.
    if (!common::ui::keepIfStarted(window, context, common::Needs::Both))
        return nullptr;
    // Loaded before show, so the window first appears with the stored values.
    window->load();
    window->show();
    return window;
}

} // namespace settings
