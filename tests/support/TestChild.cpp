/*
 * Runs a registered function in a child process of this same test executable.
 * TestChildRegistration puts a function into a registry keyed by name. startTestChild restarts the
 * executable with that name in an environment variable, and main calls runTestChildIfAsked to run
 * the named work instead of the tests. waitForChildLine lets the parent wait for a line the child
 * prints.
 */
#include "TestChild.h"
#include <QCoreApplication>
#include <map>
#include <string>

namespace {

const char* const kChildVariable = "VELMORA_TEST_CHILD";

struct RegisteredChild {
    TestChildWork work;
    TestChildApplication application;
};

// A function-local static is built on first use, so a registration made while other files
// initialise still finds the map.
std::map<std::string, RegisteredChild>& registry()
{
    static std::map<std::string, RegisteredChild> works;
    return works;
}

} // namespace

TestChildRegistration::TestChildRegistration(const char* name, TestChildWork work, TestChildApplication application)
{
    // Registering the same name again replaces the earlier work.
    registry()[name] = RegisteredChild{std::move(work), application};
}

std::optional<int> runTestChildIfAsked(TestChildApplication application)
{
    const QByteArray name = qgetenv(kChildVariable);
    if (name.isEmpty())
        return std::nullopt;
    const auto child = registry().find(name.toStdString());
    // An unknown name gives exit code 99 in either mode rather than falling through to the tests.
    if (child == registry().end())
        return 99;
    // A different mode returns nullopt, so the other call in main runs this work.
    if (child->second.application != application)
        return std::nullopt;
    return child->second.work();
}

void startTestChild(QProcess& process, const char* name, const QProcessEnvironment& extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    environment.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {});
}

bool waitForChildLine(QProcess& process, const QByteArray& line)
{
    for (;;) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == line)
                return true;
        }
        // Each wait gives up after 30 seconds without new output and returns false, as if the
        // child had ended.
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(30000))
            return false;
    }
}
