#include "routines/DayrollState.h"
#include "windows/DayReviewWindow.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    dayroll::DayrollState state;
    auto* window = new dayroll::DayReviewWindow(state);
    if (!window->start()) {
        delete window;
        return 1;
    }
    window->show();
    return app.exec();
}
