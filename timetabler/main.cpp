#include "windows/TimetableWindow.h"
#include "common/ui/QtTranslations.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::ui::loadQtTranslations();
    common::AppContext context;
    if (!timetabler::startTimetabler(context))
        return 1;
    return app.exec();
}
