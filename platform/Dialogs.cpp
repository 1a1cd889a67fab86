#include "Dialogs.h"
#include "Database.h"

#include <QtGlobal>
#include <cstdio>

namespace platform {

namespace {

// Before a program has set Qt's dialogs (a tool without windows): texts go to the error output and every
// question is answered No or cancelled, the answer that changes no stored data.
class NoWindowDialogs : public DialogSeam {
public:
    void message(const QString& text, const QString&) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    Answer askYesNo(const QString& text, const QString& title, DefaultButton) override
    {
        message(text, title);
        return Answer::No;
    }
    Answer askYesNoCancel(const QString& text, const QString& title, DefaultButton) override
    {
        message(text, title);
        return Answer::Cancel;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

NoWindowDialogs g_noWindowDialogs;
DialogSeam* g_default = &g_noWindowDialogs;
DialogSeam* g_seam = nullptr;

#ifdef VELMORA_TEST_HOOKS
std::function<void()> g_insideUnitOfWork;
#endif

} // namespace

DialogSeam& dialogs()
{
#ifdef VELMORA_TEST_HOOKS
    if (openUnitsOfWork() > 0) {
        if (g_insideUnitOfWork)
            g_insideUnitOfWork();
        else
            qFatal("a question or message while a unit of work is open");
    }
#endif
    return g_seam ? *g_seam : *g_default;
}

void installDialogs(DialogSeam* seam) { g_seam = seam; }

void setDefaultDialogs(DialogSeam* seam) { g_default = seam ? seam : &g_noWindowDialogs; }

#ifdef VELMORA_TEST_HOOKS
void onDialogInsideUnitOfWork(std::function<void()> refusal) { g_insideUnitOfWork = std::move(refusal); }
#endif

} // namespace platform
