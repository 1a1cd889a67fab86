/*
 * Program entry for cardprint: sets up the application and log, starts the window, and returns 1
 * when the start fails.
 */
#include "windows/CardprintWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("cardprint"));
    common::AppContext context;
    if (!cardprint::startCardprint(context))
        return 1;
    return app.exec();
}
