#include "routines/DayrollState.h"
#include "windows/DayReviewWindow.h"
#include "common/ui/QtTranslations.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    common::ui::loadQtTranslations();
    dayroll::DayrollState state;
    auto* window = new dayroll::DayReviewWindow(state);
    if (!window->start()) {
        delete window;
        return 1;
    }
    window->show();
    return app.exec();
}
