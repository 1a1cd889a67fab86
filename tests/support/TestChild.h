#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <optional>

// A test can run part of itself as a child process (this same test executable), to kill it at a chosen
// point or to run two programs at once. The child's work is a function registered under a name; the
// test starts it with startTestChild, and the child's main() runs that function instead of the tests.
using TestChildWork = std::function<int()>;

// Most children use the test executable's application object; a child that tests how a program makes
// its own runs before there is one.
enum class TestChildApplication { Shared, Own };

struct TestChildRegistration {
    TestChildRegistration(const char* name, TestChildWork work,
                          TestChildApplication application = TestChildApplication::Shared);
};

// main() of the test executable, before and after it makes its application object: the exit code of the
// child's work when this process is a child whose work makes the given use of the application object.
std::optional<int> runTestChildIfAsked(TestChildApplication application);

// Starts the child named name with the extra environment; its stdout is readable from the process.
void startTestChild(QProcess& process, const char* name, const QProcessEnvironment& extra);
// Reads the child's stdout until a line equal to the one given (true), or the child ends (false).
bool waitForChildLine(QProcess& process, const QByteArray& line);
