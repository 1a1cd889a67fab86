#include "windows/CalendarWindow.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::AppContext context;
    if (!calendar::startCalendar(context))
        return 1;
    return app.exec();
}
