#pragma once
#include "platform/Dialogs.h"
#include <QStringList>
#include <deque>
#include <vector>

// Answers every dialog from a script and records every text shown. An unscripted question or file dialog
// fails the running test and answers Cancel / nothing.
class ScriptedDialogs : public platform::DialogSeam {
public:
    ScriptedDialogs() { platform::installDialogs(this); }
    ~ScriptedDialogs() override { platform::installDialogs(nullptr); }

    std::deque<platform::Answer> answers;          // for askYesNo / askYesNoCancel, in order
    std::deque<std::optional<QString>> inputs;     // for inputBox
    std::deque<QString> fileNames;                 // for open/save file dialogs ("" = cancelled)

    QStringList messages;   // every message box text, in order
    QStringList questions;  // every question text, in order
    std::vector<platform::DefaultButton> defaultButtons; // every question's default button, in order
    QStringList prompts;    // every input box and file dialog caption
    QStringList initialPaths; // the initial path of every file dialog

    void message(const QString& text, const QString& title) override;
    platform::Answer askYesNo(const QString& text, const QString& title,
                              platform::DefaultButton defaultButton) override;
    platform::Answer askYesNoCancel(const QString& text, const QString& title,
                                    platform::DefaultButton defaultButton) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial) override;
    QString openFileName(const QString& caption, const QString& initialPath, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& initialPath, const QString& filter) override;
};
