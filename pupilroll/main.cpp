#include "windows/StudentTableWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    pupilroll::PupilrollState state;
    auto* window = new pupilroll::StudentTableWindow(state);
    if (!common::ui::runStartupFrame(window, state.context, common::Needs::Both)) {
        delete window;
        return 1;
    }
    window->show();
    window->load();
    return app.exec();
}
