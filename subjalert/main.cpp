/*
 * Builds the application and program log, starts the alert window over a context that lives until
 * main returns, and returns 1 when the start fails.
 */
#include "windows/AlertWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("subjalert"));
    common::AppContext context;
    if (!subjalert::startSubjalert(context))
        return 1;
    return app.exec();
}
