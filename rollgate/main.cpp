#include "routines/RollgateState.h"
#include "windows/Navigation.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    rollgate::RollgateState state;
    if (!rollgate::startRollgate(state))
        return 1;
    return app.exec();
}
