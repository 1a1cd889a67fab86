/*
 * Starts the launcher program with a program log named menu, and exits with 1 when the start
 * fails.
 */
#include "windows/LauncherWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("menu"));
    common::AppContext context;
    if (!menu::startMenu(context))
        return 1;
    return app.exec();
}
