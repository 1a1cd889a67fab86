/*
 * Runs the statsweep program: application, log and shared context, then its start-up window; exits
 * with 1 when that start fails.
 */
#include "windows/RebuildWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("statsweep"));
    common::AppContext context;
    if (!statsweep::startStatsweep(context))
        return 1;
    return app.exec();
}
