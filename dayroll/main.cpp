#include "routines/DayrollState.h"
#include "windows/DayReviewWindow.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    dayroll::DayrollState state;
    auto* window = new dayroll::DayReviewWindow(state);
    if (!window->start()) {
        delete window;
        return 1;
    }
    window->show();
    return app.exec();
}
