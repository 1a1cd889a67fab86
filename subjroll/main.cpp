#include "routines/SubjrollState.h"
#include "windows/ReviewWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/QtTranslations.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::ui::loadQtTranslations();
    subjroll::SubjrollState state;
    auto* window = new subjroll::ReviewWindow(state);
    if (!common::ui::runStartupFrame(window, state.context, common::Needs::Both)) {
        delete window;
        return 1;
    }
    window->load();
    window->show();
    return app.exec();
}
