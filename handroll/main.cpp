#include "windows/ManualEntryWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/QtTranslations.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::ui::loadQtTranslations();
    handroll::HandrollState state;
    auto* window = new handroll::ManualEntryWindow(state);
    if (!common::ui::runStartupFrame(window, state.context, common::Needs::Both)) {
        delete window;
        return 1;
    }
    window->start();
    window->show();
    return app.exec();
}
