#include "windows/AlertWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    // Lives as long as the program: the record card opened from the list may outlast the list window.
    common::AppContext context;
    auto* window = new subjalert::AlertWindow(context);
    if (!common::ui::runStartupFrame(window, context, common::Needs::Both)) {
        delete window;
        return 1;
    }
    window->show();
    window->load();
    return app.exec();
}
