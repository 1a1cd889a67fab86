/*
 * Builds the application and program log, starts the subject master window over a context, and
 * returns 1 when the start fails.
 */
#include "windows/SubjectMasterWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("subjlist"));
    common::AppContext context;
    if (!subjlist::startSubjlist(context))
        return 1;
    return app.exec();
}
