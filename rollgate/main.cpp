#include "routines/RollgateState.h"
#include "windows/Navigation.h"
#include "common/ProgramDatabases.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    rollgate::RollgateState state;
    try {
        common::openProgramDatabases(state.context, common::Needs::Both);
    } catch (const platform::Failure& failure) {
        platform::showMessage(failure.message());
        return 1;
    }
    rollgate::showIntakeScreen(state);
    return app.exec();
}
