#include "routines/SubjrollState.h"
#include "windows/ReviewWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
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
