#include "windows/TimetableWindow.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::AppContext context;
    if (!timetabler::startTimetabler(context))
        return 1;
    return app.exec();
}
