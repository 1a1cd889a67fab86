#include "windows/StudentTableWindow.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    pupilroll::PupilrollState state;
    if (!pupilroll::startPupilroll(state))
        return 1;
    return app.exec();
}
