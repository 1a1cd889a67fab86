/*
 * Runs the absence-list program; the application, log and context live for the whole event loop,
 * and a failed start exits with 1.
 */
#include "windows/AbsenceWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("absentwatch"));
    common::AppContext context;
    if (!absentwatch::startAbsentwatch(context))
        return 1;
    return app.exec();
}
