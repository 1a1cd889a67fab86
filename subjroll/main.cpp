#include "routines/SubjrollState.h"
#include "windows/ReviewWindow.h"
#include "common/ui/JapaneseApplication.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    subjroll::SubjrollState state;
    if (!subjroll::startSubjroll(state))
        return 1;
    return app.exec();
}
