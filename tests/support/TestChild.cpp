#include "TestChild.h"
#include <QCoreApplication>
#include <map>
#include <string>

namespace {

const char* const kChildVariable = "VELMORA_TEST_CHILD";

std::map<std::string, TestChildWork>& registry()
{
    static std::map<std::string, TestChildWork> works;
    return works;
}

} // namespace

TestChildRegistration::TestChildRegistration(const char* name, TestChildWork work)
{
    registry()[name] = std::move(work);
}

std::optional<int> runTestChildIfAsked()
{
    const QByteArray name = qgetenv(kChildVariable);
    if (name.isEmpty())
        return std::nullopt;
    const auto work = registry().find(name.toStdString());
    if (work == registry().end())
        return 99;
    return work->second();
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
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(30000))
            return false;
    }
}
