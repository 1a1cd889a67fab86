/*
 * Runs the calendar program with a calendar log held until the event loop ends; exits with 1 if
 * startCalendar fails.
 */
#include "windows/CalendarWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("calendar"));
    common::AppContext context;
    if (!calendar::startCalendar(context))
        return 1;
    return app.exec();
}
