#include "windows/RebuildWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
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
