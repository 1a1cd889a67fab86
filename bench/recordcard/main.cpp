// The record card on its own, for the window-opening benchmark: a program start as the four programs that
// show the card make it, then the card of the student named on the command line.
#include "windows/RecordCard.h"
#include "common/ui/JapaneseApplication.h"
#include "common/ui/StartupFrame.h"

int main(int argc, char* argv[])
{
    common::ui::JapaneseApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString student = QString::fromLocal8Bit(argv[1]);
    common::AppContext context;
    if (!common::ui::runStartupFrame(nullptr, context, common::Needs::Both, true, common::ui::OnStartFailure::End))
        return 1;
    recordcard::showRecordCard(context, student);
    return app.exec();
}
