/*
 * Runs the timetable program: the app and the log live for the whole event loop, and a failed
 * start exits with code 1.
 */
#include "windows/TimetableWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("timetabler"));
    common::AppContext context;
    if (!timetabler::startTimetabler(context))
        return 1;
    return app.exec();
}
