#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

// Message boxes, questions, input boxes and file dialogs all pass through this seam. Programs with windows
// show Qt's dialogs (QtDialogs.h, in the ui library); tests install a scripted one that answers and records
// every text shown. No widget header here, and no widget behind it in this library.
namespace platform {

enum class Answer { Yes, No, Cancel };

// The button that Enter answers. A question whose Yes deletes or replaces stored data has No, so that a
// key pressed out of habit keeps the data.
enum class DefaultButton { Yes, No };

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    virtual void message(const QString& text, const QString& title) = 0;
    // A message with the critical icon; a seam that does not tell icons apart shows it as a plain message.
    virtual void errorMessage(const QString& text, const QString& title) { message(text, title); }
    virtual Answer askYesNo(const QString& text, const QString& title, DefaultButton defaultButton) = 0;
    virtual Answer askYesNoCancel(const QString& text, const QString& title, DefaultButton defaultButton) = 0;
    // nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& initial) = 0;
    // Empty when cancelled. filter in Qt's form: "Text (*.txt);;All (*)".
    virtual QString openFileName(const QString& caption, const QString& initialPath,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& initialPath,
                                 const QString& filter) = 0;
};

DialogSeam& dialogs();
// Replaces the seam (nullptr restores the default). The caller keeps ownership.
void installDialogs(DialogSeam* seam);
// The seam used while none is installed: Qt's dialogs once a program with windows has set them
// (useQtDialogs); before that, and in programs without windows, texts go to the error output and every
// question is answered No. nullptr restores that.
void setDefaultDialogs(DialogSeam* seam);

#ifdef VELMORA_TEST_HOOKS
// Test builds refuse a question or message asked while a unit of work is open in the process (another
// program's unit would wait for the user's answer): refusal runs at each such call, which then goes on.
// Without one set, the program stops at once (qFatal), so that a test's child process fails too.
void onDialogInsideUnitOfWork(std::function<void()> refusal);
#endif

// Short forms.
inline void showMessage(const QString& text, const QString& title = {}) { dialogs().message(text, title); }
inline void showError(const QString& text, const QString& title = {}) { dialogs().errorMessage(text, title); }
inline bool askYes(const QString& text, const QString& title = {})
{
    return dialogs().askYesNo(text, title, DefaultButton::Yes) == Answer::Yes;
}
// The question before a step that deletes or replaces stored data: No is the default button.
inline bool askYesDefaultNo(const QString& text, const QString& title = {})
{
    return dialogs().askYesNo(text, title, DefaultButton::No) == Answer::Yes;
}

// Texts a unit of work has to tell the user, gathered while it runs (no dialog may wait for the user while
// it holds its transaction) and shown once it has ended: declared before the unit's transaction guard, it
// shows them when it goes, after the commit or the rollback; show() shows them earlier, before a message
// about how the unit ended.
class DeferredMessages {
public:
    DeferredMessages() = default;
    ~DeferredMessages() { show(); }
    DeferredMessages(const DeferredMessages&) = delete;
    DeferredMessages& operator=(const DeferredMessages&) = delete;

    void add(const QStringList& texts) { m_texts << texts; }
    void show()
    {
        for (const QString& text : std::exchange(m_texts, {}))
            showMessage(text);
    }

private:
    QStringList m_texts;
};

} // namespace platform
