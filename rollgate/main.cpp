/*
 * Builds the application, log and a fresh state, then runs the event loop only when startRollgate
 * succeeds; otherwise exits with 1.
 */
#include "routines/RollgateState.h"
#include "windows/Navigation.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("rollgate"));
    rollgate::RollgateState state;
    if (!rollgate::startRollgate(state))
        return 1;
    return app.exec();
}
