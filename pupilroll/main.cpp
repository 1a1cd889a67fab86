/*
 * Sets up the application and program log, then runs the event loop only if the student list
 * started; otherwise it exits with 1.
 */
#include "windows/StudentTableWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("pupilroll"));
    // Lives until exec() returns, because both windows keep a reference to it.
    pupilroll::PupilrollState state;
    if (!pupilroll::startPupilroll(state))
        return 1;
    return app.exec();
}
