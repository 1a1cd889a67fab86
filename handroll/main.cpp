#include "windows/ManualEntryWindow.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    handroll::HandrollState state;
    if (!handroll::startHandroll(state))
        return 1;
    return app.exec();
}
