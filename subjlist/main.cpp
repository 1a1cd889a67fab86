#include "windows/SubjectMasterWindow.h"
#include "common/ui/StartupFrame.h"

#include "common/ui/QtTranslations.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::ui::loadQtTranslations();
    common::AppContext context;
    auto* window = new subjlist::SubjectMasterWindow(context);
    window->adjustSize();
    // Subjlist works on the master database alone.
    if (!common::ui::runStartupFrame(window, context, common::Needs::MasterOnly)) {
        delete window;
        return 1;
    }
    window->load();
    window->show();
    return app.exec();
}
