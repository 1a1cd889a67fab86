/*
 * Starts handroll on one shared state, returning 1 when startHandroll fails and otherwise running
 * the event loop.
 */
#include "windows/ManualEntryWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("handroll"));
    handroll::HandrollState state;
    if (!handroll::startHandroll(state))
        return 1;
    return app.exec();
}
