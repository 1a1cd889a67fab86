#include "windows/SubjectMasterWindow.h"
#include "common/ui/StartupFrame.h"

#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    common::AppContext context;
    auto* window = new subjlist::SubjectMasterWindow(context);
    window->adjustSize();
    // Subjlist works on the master database alone.
    if (!common::ui::runStartupFrame(window, context, common::Needs::MasterOnly)) {
        delete window;
        return 1;
    }
    window->load();
    window->show();
    return app.exec();
}
