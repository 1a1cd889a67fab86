#include "windows/StartWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

// Creates the Japanese application and program log, opens enrolload's start window, and returns 1
// when that start fails; otherwise it runs the event loop.
int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("enrolload"));
    common::AppContext context;
    if (!enrolload::startEnrolload(context))
        return 1;
    return app.exec();
}
