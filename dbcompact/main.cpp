#include "windows/CompactionWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    common::AppContext context;
    auto* window = new dbcompact::CompactionWindow(context);
    window->adjustSize();
    // The connection files are read; no database is opened, so none is held while compacting.
    if (!common::ui::runStartupFrame(window, context, common::Needs::None)) {
        delete window;
        return 1;
    }
    window->show();
    return app.exec();
}
