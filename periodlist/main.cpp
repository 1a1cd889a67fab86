/*
 * Starts the period-list program with a program log named periodlist, and exits with 1 when the
 * start fails.
 */
#include "windows/PeriodlistWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    const common::ProgramLog log(QStringLiteral("periodlist"));
    common::AppContext context;
    if (!periodlist::startPeriodlist(context))
        return 1;
    return app.exec();
}
