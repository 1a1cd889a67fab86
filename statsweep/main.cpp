#include "windows/RebuildWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/QtTranslations.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::ui::loadQtTranslations();
    common::AppContext context;
    auto* window = new statsweep::RebuildWindow(context);
    window->adjustSize();
    if (!common::ui::runStartupFrame(window, context, common::Needs::Both)) {
        delete window;
        return 1;
    }
    window->show();
    return app.exec();
}
