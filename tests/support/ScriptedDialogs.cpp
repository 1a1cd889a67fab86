/*
 * Implements the dialog seam from queues a test fills in advance: each question, input box and
 * file dialog takes the front of its own queue and records the text it was shown, so the test can
 * check both the answers it gave and what was asked. When a queue runs empty, the call fails the
 * running test through ADD_FAILURE and returns No, Cancel, nullopt or an empty name, so the code
 * under test keeps running.
 */
#include "ScriptedDialogs.h"
#include <gtest/gtest.h>

void ScriptedDialogs::message(const QString& text, const QString&) { messages << text; }

platform::Answer ScriptedDialogs::askYesNo(const QString& text, const QString&, platform::DefaultButton defaultButton)
{
    questions << text;
    defaultButtons.push_back(defaultButton);
    if (answers.empty()) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        return platform::Answer::No;
    }
    const platform::Answer answer = answers.front();
    answers.pop_front();
    // A scripted Cancel is taken from the queue but answered as No, as this question has only two
    // answers.
    return answer == platform::Answer::Cancel ? platform::Answer::No : answer;
}

platform::Answer ScriptedDialogs::askYesNoCancel(const QString& text, const QString&,
                                                 platform::DefaultButton defaultButton)
{
    questions << text;
    defaultButtons.push_back(defaultButton);
    if (answers.empty()) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        return platform::Answer::Cancel;
    }
    const platform::Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& prompt, const QString&, const QString&)
{
    prompts << prompt;
    if (inputs.empty()) {
        ADD_FAILURE() << "unscripted input box: " << prompt.toStdString();
        return std::nullopt;
    }
    // Taken apart rather than copied whole: GCC warns on a copied optional<QString> here.
    const bool answered = inputs.front().has_value();
    const QString value = answered ? *inputs.front() : QString();
    inputs.pop_front();
    // A scripted nullopt comes back as a dismissed box; a scripted value, even an empty text,
    // comes back as that value.
    return answered ? std::optional<QString>(value) : std::nullopt;
}

namespace {
// Open and save dialogs share one queue, so a test scripts their names in the order the dialogs
// appear; their captions land in prompts beside the input box prompts.
QString nextFile(ScriptedDialogs& self, const QString& caption, const QString& initialPath)
{
    self.prompts << caption;
    self.initialPaths << initialPath;
    if (self.fileNames.empty()) {
        ADD_FAILURE() << "unscripted file dialog: " << caption.toStdString();
        return {};
    }
    QString name = self.fileNames.front();
    self.fileNames.pop_front();
    return name;
}
} // namespace

QString ScriptedDialogs::openFileName(const QString& caption, const QString& initialPath, const QString&)
{
    return nextFile(*this, caption, initialPath);
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString& initialPath, const QString&)
{
    return nextFile(*this, caption, initialPath);
}
