/*
 * Starts the import program and runs its event loop, exiting with 1 when startPupilload fails.
 */
#include "windows/ImportWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("pupilload"));
    common::AppContext context;
    if (!pupilload::startPupilload(context))
        return 1;
    return app.exec();
}
