#include "windows/SettingsWindow.h"
#include "common/ui/StartupFrame.h"

#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    common::AppContext context;
    auto* window = new settings::SettingsWindow(context);
    window->adjustSize();
    // Both connections: the settings live in the master database, the resets reach the attendance one too.
    if (!common::ui::runStartupFrame(window, context, common::Needs::Both)) {
        delete window;
        return 1;
    }
    window->load();
    window->show();
    return app.exec();
}
