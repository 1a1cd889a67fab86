#include "windows/StartWindow.h"
#include "common/ui/StartupFrame.h"
#include "common/ui/QtTranslations.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::ui::loadQtTranslations();
    common::AppContext context;
    if (!common::ui::runStartupFrame(nullptr, context, common::Needs::Both))
        return 1;
    enrolload::showStartWindow(context);
    return app.exec();
}
