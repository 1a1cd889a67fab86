/*
 * Starts tagwriter: the application, a program log and a shared context; a failed start exits with
 * 1.
 */
#include "windows/CardWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("tagwriter"));
    common::AppContext context;
    if (!tagwriter::startTagwriter(context))
        return 1;
    return app.exec();
}
