#pragma once
#include <QString>
#include <optional>

// Message boxes, questions, input boxes and file dialogs all pass through this seam. The default shows
// Qt's dialogs; tests install a scripted one that answers and records every text shown.
// No widget header here: routines may report through it too.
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
// Replaces the seam (nullptr restores Qt's dialogs). The caller keeps ownership.
void installDialogs(DialogSeam* seam);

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

} // namespace platform
