/*
 * Starts subjroll: sets up the Japanese application and the program log, then runs the event loop
 * only when startSubjroll succeeds, and otherwise exits with 1.
 */
#include "routines/SubjrollState.h"
#include "windows/ReviewWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("subjroll"));
    subjroll::SubjrollState state;
    if (!subjroll::startSubjroll(state))
        return 1;
    return app.exec();
}
