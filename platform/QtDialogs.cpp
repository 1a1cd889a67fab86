/*
 * Puts Qt's standard modal dialogs behind the dialog seam declared in Dialogs.h. Each dialog is
 * parented to whichever window is active at the moment of the call. useQtDialogs registers a
 * single static instance through setDefaultDialogs. Question results are mapped onto Answer. A
 * cancelled input box gives nullopt, and a cancelled file dialog gives the empty string Qt
 * returns.
 */
#include "QtDialogs.h"
#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {

namespace {

// Null when no window of the application is active; the dialog then opens without a parent.
QWidget* activeParent() { return QApplication::activeWindow(); }

QMessageBox::StandardButton buttonOf(DefaultButton button)
{
    // Any value other than No, Cancel included, makes Yes the default button.
    return button == DefaultButton::No ? QMessageBox::No : QMessageBox::Yes;
}

// Qt's own dialogs, modal over the active window.
class QtDialogs : public DialogSeam {
public:
    void message(const QString& text, const QString& title) override
    {
        QMessageBox::information(activeParent(), title, text);
    }
    void errorMessage(const QString& text, const QString& title) override
    {
        QMessageBox::critical(activeParent(), title, text);
    }
    Answer askYesNo(const QString& text, const QString& title, DefaultButton defaultButton) override
    {
        // Only Yes counts as Yes; every other result Qt returns counts as No.
        return QMessageBox::question(activeParent(), title, text, QMessageBox::Yes | QMessageBox::No,
                                     buttonOf(defaultButton))
                       == QMessageBox::Yes
                   ? Answer::Yes
                   : Answer::No;
    }
    Answer askYesNoCancel(const QString& text, const QString& title, DefaultButton defaultButton) override
    {
        switch (QMessageBox::question(activeParent(), title, text,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                      buttonOf(defaultButton))) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        // Cancel and any other result Qt reports, such as the escape result of closing the box,
        // count as Cancel.
        default:
            return Answer::Cancel;
        }
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(activeParent(), title, prompt, QLineEdit::Normal, initial, &ok);
        // ok is false only when the dialog was cancelled, so an accepted empty text comes back as
        // an empty string rather than nullopt.
        if (!ok)
            return std::nullopt;
        return text;
    }
    QString openFileName(const QString& caption, const QString& initialPath, const QString& filter) override
    {
        // Qt returns an empty string when the user cancels.
        return QFileDialog::getOpenFileName(activeParent(), caption, initialPath, filter);
    }
    QString saveFileName(const QString& caption, const QString& initialPath, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(activeParent(), caption, initialPath, filter);
    }
};

QtDialogs g_qtDialogs;

} // namespace

void useQtDialogs() { setDefaultDialogs(&g_qtDialogs); }

} // namespace platform
