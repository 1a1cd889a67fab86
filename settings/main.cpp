/*
 * Runs the settings program: application, log and shared context, then the settings window; exits
 * with 1 when its start fails.
 */
#include "windows/SettingsWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("settings"));
    common::AppContext context;
    if (!settings::startSettings(context))
        return 1;
    return app.exec();
}
