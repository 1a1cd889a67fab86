/*
 * The test-build implementation of testHook. The hook environment variable is parsed once into a
 * table from step to action. Each call looks up its step and kills the process, pauses it, or
 * announces it.
 */
#include "TestHook.h"
#include <QByteArray>
#include <QHash>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace platform {

namespace {

QHash<QByteArray, QByteArray> armedPoints()
{
    QHash<QByteArray, QByteArray> points;
    for (const QByteArray& item : qgetenv("VELMORA_TEST_HOOK").split(';')) {
        const qsizetype eq = item.indexOf('=');
        // eq > 0 skips items with no '=' or an empty name; a repeated step keeps its last action,
        // because insert replaces.
        if (eq > 0)
            points.insert(item.left(eq).trimmed(), item.mid(eq + 1).trimmed());
    }
    return points;
}

} // namespace

void testHook(const char* step)
{
    // Parsed on the first call only, so later changes to the environment are ignored.
    static const QHash<QByteArray, QByteArray> points = armedPoints();
    if (points.isEmpty())
        return;
    // A step that is not armed gives an empty action, which matches no branch.
    const QByteArray action = points.value(QByteArray(step));
    if (action == "kill") {
        ::kill(::getpid(), SIGKILL);
    } else if (action == "pause") {
        std::printf("paused %s\n", step);
        // Flushed so a test reading the pipe sees the line before the process blocks on stdin.
        std::fflush(stdout);
        char line[64];
        // Any line resumes the process; a line longer than the buffer leaves its rest in stdin for
        // the next pause.
        if (!std::fgets(line, sizeof line, stdin))
            return; // the test went away: carry on
    } else if (action == "announce") {
        std::printf("at %s\n", step);
        std::fflush(stdout);
    }
}

} // namespace platform
