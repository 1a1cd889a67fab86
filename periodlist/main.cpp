#include "windows/PeriodlistWindow.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::AppContext context;
    if (!periodlist::startPeriodlist(context))
        return 1;
    return app.exec();
}
