#include "windows/LauncherWindow.h"
#include "common/ui/JapaneseApplication.h"
#include "common/ui/StartupFrame.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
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
