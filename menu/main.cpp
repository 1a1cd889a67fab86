#include "windows/LauncherWindow.h"
#include "common/ui/QtTranslations.h"
#include "common/ui/StartupFrame.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::ui::loadQtTranslations();
    auto* window = new menu::LauncherWindow;
    common::AppContext context;
    window->adjustSize();
    // The launcher opens no database, but a missing connection file still ends it as in every program.
    if (!common::ui::runStartupFrame(window, context, common::Needs::None, true, common::ui::OnStartFailure::End)) {
        delete window;
        return 1;
    }
    window->show();
    return app.exec();
}
