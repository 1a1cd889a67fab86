#include "TestChild.h"
#include "TestDatabases.h"
#include "platform/QtDialogs.h"
#include "platform/QtTurnWait.h"
#include <QApplication>
#include <gtest/gtest.h>

// One application object for the whole run; windows need a Gui application, SQL only a core one.
int main(int argc, char* argv[])
{
    // ctest lists the cases before it runs them, without the tests' environment: no screen is needed either way.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const std::optional<int> childResult = runTestChildIfAsked(TestChildApplication::Own))
        return *childResult;
    QApplication app(argc, argv);
    platform::useQtDialogs(); // as every program's application object does
    platform::useBusyCursorForTurns();
    if (const std::optional<int> childResult = runTestChildIfAsked(TestChildApplication::Shared))
        return *childResult;
    // A child that asks or tells inside a unit of work stops (and its test fails); a test fails and goes on.
    platform::onDialogInsideUnitOfWork(
        [] { ADD_FAILURE() << "a question or message while a unit of work is open"; });
    // The same for a unit of work begun while a read of its connection is still open.
    platform::onUnitOfWorkWhileReading([](const QString& what) {
        ADD_FAILURE() << "a unit of work begun while a read of its connection is open: " << what.toStdString();
    });
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    try {
        dropTestDatabases();
    } catch (const platform::Failure&) {
        // A server that went away leaves nothing to clean.
    }
    return result;
}
