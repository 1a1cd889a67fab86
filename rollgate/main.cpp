#include "routines/RollgateState.h"
#include "windows/Navigation.h"
#include "common/ui/JapaneseApplication.h"
#include "common/ui/StartupFrame.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    rollgate::RollgateState state;
    // The intake screen centres itself when it is shown; here only the connections are opened.
    if (!common::ui::runStartupFrame(nullptr, state.context, common::Needs::Both))
        return 1;
    rollgate::showIntakeScreen(state);
    return app.exec();
}
