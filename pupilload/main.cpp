#include "windows/ImportWindow.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    common::AppContext context;
    if (!pupilload::startPupilload(context))
        return 1;
    return app.exec();
}
