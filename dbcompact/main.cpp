#include "windows/CompactionWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

// Creates the Japanese application and program log, opens dbcompact's window, and returns 1 when
// that start fails; otherwise it runs the event loop.
int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("dbcompact"));
    common::AppContext context;
    if (!dbcompact::startDbcompact(context))
        return 1;
    return app.exec();
}
