#include "windows/ManualEntryWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    handroll::HandrollState state;
    auto* window = new handroll::ManualEntryWindow(state);
    if (!common::ui::runStartupFrame(window, state.context, common::Needs::Both)) {
        delete window;
        return 1;
    }
    window->start();
    window->show();
    return app.exec();
}
