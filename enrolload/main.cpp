#include "windows/StartWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    common::AppContext context;
    if (!common::ui::runStartupFrame(nullptr, context, common::Needs::Both))
        return 1;
    enrolload::showStartWindow(context);
    return app.exec();
}
