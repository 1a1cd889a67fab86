/*
 * Makes the Japanese application and the program log, then starts dayroll; a failed start ends
 * with status 1 before the event loop runs.
 */
#include "routines/DayrollState.h"
#include "windows/DayReviewWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("dayroll"));
    dayroll::DayrollState state;
    if (!dayroll::startDayroll(state))
        return 1;
    return app.exec();
}
