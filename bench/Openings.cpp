/*
 * Measures, per engine and for two school sizes, the CPU time each launcher program needs to start
 * offscreen and paint its first window with data. registerOpeningBenchmarks registers one
 * benchmark per size. Each run builds a school through EngineBench and links the programs into a
 * work folder beside connection files. It then spawns each program setting.runs times with
 * runOpening, checks the output with checkOpened, and appends one Opening per program to
 * g_openings. printOpeningSummary reads g_openings for its table and goal check, so it must run
 * after the benchmarks.
 */
#include "Openings.h"

#include "School.h"
#include "Workloads.h"
#include "common/DatabaseLocations.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

namespace {

using platform::Engine;

// The goal is judged at the first size; the second is four times larger, which the summary's
// growth check (over 4.0) relies on.
constexpr int kOpeningSizes[] = {1200, 4800};
// The first window with its data within this much CPU time at 1,200 students, program start included.
constexpr double kGoalSeconds = 0.2;
// A program that has not opened by then is taken for hung.
constexpr int kTimeoutMs = 120000;

struct Program {
    const char* file;  // in the program folder
    const char* shows; // its first window
};

// Every program started from the launcher whose first window shows stored data, and the launcher itself
// (it opens no database: the cost of a bare start).
constexpr Program kPrograms[] = {
    {"menu", "the launcher (no database)"},
    {"pupilroll", "every student's 31 days"},
    {"dayroll", "its subject list"},
    {"subjalert", "students short of lessons"},
    {"absentwatch", "runs of days absent"},
    {"subjroll", "a subject's students by lesson"},
    {"handroll", "today's lesson pickers"},
    {"rollgate", "the intake screen"},
    {"enrolload", "the registration window"},
    {"pupilload", "the student import window"},
    {"Subjlist", "the subject master"},
    {"timetabler", "the weekly timetable"},
    {"Periodlist", "the period times"},
    {"初期設定", "the settings"},
    {"recordcard_opening", "the record card of a student (a program start, then the card)"},
};

// The record card is no program of its own: a start of its own shows it (bench/recordcard/main.cpp).
bool isRecordCard(const Program& p) { return QLatin1String(p.file) == QLatin1String("recordcard_opening"); }

// One program's result for one engine and school size. A non-empty error leaves the times at zero,
// and findOpening then skips it.
struct Opening {
    QString engine;
    int students = 0;
    QString program;
    double median = 0; // CPU seconds
    double fastest = 0;
    double slowest = 0;
    QString error;
};

// The benchmark bodies append to this list and printOpeningSummary reads it. Nothing clears it, so
// a repeated benchmark adds new entries, and findOpening returns the earliest error-free match.
std::vector<Opening> g_openings;

// User plus system time, each built from seconds and microseconds; e.g. 0.150 s user and 0.030 s
// system give 0.18.
double cpuSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

struct ChildRun {
    double cpu = 0;
    QString output;
};

// Runs a program offscreen until its first window has painted; its CPU time from the kernel's own count.
ChildRun runOpening(const QString& path, const QString& argument)
{
    // The pipe is close-on-exec, but the dup2 actions give the child copies on stdout and stderr
    // that stay open across exec.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw platform::Failure(QStringLiteral("no pipe for %1").arg(path));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);

    // Drops any existing platform and exit-when-open entries, so the two forced values below are
    // the only ones the child sees.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("VELMORA_EXIT_WHEN_OPEN=", 0) != 0)
            environment.push_back(entry);
    }
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("VELMORA_EXIT_WHEN_OPEN=1");
    // envp points into the strings of environment, which must outlive posix_spawn.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = QFile::encodeName(path).toStdString();
    std::string arg = QFile::encodeName(argument).toStdString();
    // An empty argument ends argv right after the program name, so only the record card gets a
    // student number.
    char* argv[] = {program.data(), argument.isEmpty() ? nullptr : arg.data(), nullptr};

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so read returns 0 once the child's copies close; otherwise
    // end of file never arrives and each run would stop only at the timeout.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        throw platform::Failure(QStringLiteral("%1 could not be started").arg(path));
    }

    QByteArray output;
    bool hung = false;
    // Reads until end of file. A poll that times out or fails (≤ 0) counts as hung, kills the
    // child and stops reading. The timeout applies to each wait for output, not to the run as a
    // whole.
    for (;;) {
        pollfd wait{pipeEnds[0], POLLIN, 0};
        if (poll(&wait, 1, kTimeoutMs) <= 0) {
            hung = true;
            kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, n);
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // Reaps the child even when it was killed and takes the CPU time the kernel reports for it;
    // wall time plays no part.
    wait4(pid, &status, 0, &usage);
    ChildRun run{cpuSeconds(usage), QString::fromUtf8(output)};
    if (hung)
        throw platform::Failure(QStringLiteral("%1 did not open within %2 s").arg(path).arg(kTimeoutMs / 1000));
    // Death by a signal or a nonzero exit fails the run and carries its output in the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw platform::Failure(QStringLiteral("%1 ended with status %2: %3").arg(path).arg(status).arg(run.output));
    return run;
}

// The windows a run had open when it ended; a message box among them means the window did not get its data.
void checkOpened(const QString& program, const QString& output)
{
    // Keeps what follows the 8-character "opened: " prefix; a line "opened: QMessageBox …" fails
    // the program.
    QStringList windows;
    for (const QString& line : output.split(u'\n'))
        if (line.startsWith(QStringLiteral("opened: ")))
            windows << line.mid(8);
    if (windows.isEmpty())
        throw platform::Failure(QStringLiteral("%1 showed no window: %2").arg(program, output));
    for (const QString& window : windows)
        if (window.startsWith(QStringLiteral("QMessageBox")))
            throw platform::Failure(QStringLiteral("%1 showed a message: %2").arg(program, window));
}

// The programs under one folder of the benchmark's own, beside connection files naming its school.
QString openingsProgramFolder(const QString& workFolder)
{
    // Any old file is removed first, since link refuses an existing target. Each program is
    // hard-linked, or copied where linking fails, and the record card comes from its own build
    // path.
    const QString folder = workFolder + QStringLiteral("/openings/exe");
    QDir().mkpath(folder);
    for (const Program& p : kPrograms) {
        const QString name = QString::fromUtf8(p.file);
        const QString source =
            isRecordCard(p) ? QStringLiteral(VELMORA_RECORD_CARD_OPENING) : QStringLiteral(VELMORA_PROGRAM_FOLDER "/") + name;
        const QString target = folder + u'/' + name;
        QFile::remove(target);
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0
            && !QFile::copy(source, target))
            throw platform::Failure(QStringLiteral("%1 could not be put into %2").arg(source, folder));
    }
    return folder;
}

void writeConnectionFile(const QString& path, const QString& connection)
{
    QFile file(path);
    // Truncation replaces a connection left by an earlier school.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(connection.toUtf8() + "\n") < 0)
        throw platform::Failure(QStringLiteral("%1 could not be written").arg(path));
}

// Sorts a copy. An odd count gives the middle value; an even count averages the two middles, e.g.
// {3,1,2,4} gives 2.5.
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Builds and writes one school, puts the programs and connection files in place, and times every
// program, recording each one's median, fastest and slowest run or its error.
void measureOpenings(Engine engine, int students, const ScalingSetting& setting)
{
    const School school = buildSchool(setting.periods, History::UpToWeek18, {students});
    const QString name = QStringLiteral("openings%1").arg(students);
    // E.g. the 1,200-student SQLite school gets <folder>/openings1200-sqlite-terminals, cleared
    // before use.
    const QString terminals = QStringLiteral("%1/%2-%3-terminals")
                                  .arg(setting.folder, name, engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"));
    QDir(terminals).removeRecursively();
    QDir().mkpath(terminals);
    const QString programs = openingsProgramFolder(setting.folder);
    {
        // EngineBench lives only inside this block, so it has ended before the folders below are
        // removed.
        EngineBench e(engine, setting.folder, setting.postgresServer, name);
        e.prepare(school, readerFiles(school), terminals);
        std::printf("# %s: school of %d students written in %.1f s\n", qPrintable(e.label()), students,
                    e.preparationSeconds());
        std::fflush(stdout);
        writeConnectionFile(programs + u'/' + common::kMasterConnectionFile, e.context().masterConnectionString);
        writeConnectionFile(programs + u'/' + common::kAttendanceConnectionFile, e.context().attendanceConnectionString);
        // A student in the middle of the school, for the record card.
        const QString student = school.students.at(school.students.size() / 2).number;
        for (const Program& p : kPrograms) {
            Opening opening;
            opening.engine = e.label();
            opening.students = students;
            opening.program = QString::fromUtf8(p.file);
            // Any failed run records the error for this program, drops the times already taken and
            // moves on to the next program.
            try {
                std::vector<double> times;
                for (int i = 0; i < setting.runs; ++i) {
                    const ChildRun run = runOpening(programs + u'/' + opening.program, isRecordCard(p) ? student : QString());
                    checkOpened(opening.program, run.output);
                    times.push_back(run.cpu);
                }
                opening.median = medianOf(times);
                opening.fastest = *std::min_element(times.begin(), times.end());
                opening.slowest = *std::max_element(times.begin(), times.end());
            } catch (const platform::Failure& failure) {
                opening.error = failure.message();
            }
            std::printf("#   %s: %s\n", p.file,
                        opening.error.isEmpty() ? qPrintable(QStringLiteral("%1 ms").arg(opening.median * 1000, 0, 'f', 0))
                                                : qPrintable(opening.error));
            std::fflush(stdout);
            g_openings.push_back(opening);
        }
    }
    // Unless the keep variable is "1", the terminal folder is removed, and on SQLite so is the
    // database folder, e.g. openings1200sqlite.
    if (qEnvironmentVariable("VELMORA_BENCH_KEEP") != QLatin1String("1")) {
        QDir(terminals).removeRecursively();
        if (engine == Engine::SQLite)
            QDir(setting.folder + u'/' + name + QStringLiteral("sqlite")).removeRecursively();
    }
}

// Zero means no result and prints a dash; e.g. 0.0834 s prints as 83.
QString msText(double seconds) { return seconds > 0 ? QStringLiteral("%1").arg(seconds * 1000, 0, 'f', 0) : QStringLiteral("–"); }

// Returns the first error-free entry for the engine, size and program, or null.
const Opening* findOpening(const QString& engine, int students, const QString& program)
{
    for (const Opening& o : g_openings)
        if (o.engine == engine && o.students == students && o.program == program && o.error.isEmpty())
            return &o;
    return nullptr;
}

} // namespace

// Each benchmark runs one iteration timed manually: its time is the sum of the medians of the
// entries that iteration appended. Any program error turns the whole benchmark into a skip with
// that message, after every program has been measured and kept for the summary.
void registerOpeningBenchmarks(Engine engine, const ScalingSetting& setting)
{
    const std::string label = engine == Engine::SQLite ? "SQLite" : "PostgreSQL";
    for (const int students : kOpeningSizes) {
        benchmark::RegisterBenchmark((label + "/openings/" + std::to_string(students)).c_str(),
                                     [engine, students, setting](benchmark::State& state) {
                                         try {
                                             for (auto _ : state) {
                                                 // Marks where this iteration's entries begin in the
                                                 // shared list.
                                                 const std::size_t first = g_openings.size();
                                                 measureOpenings(engine, students, setting);
                                                 double total = 0;
                                                 for (std::size_t i = first; i < g_openings.size(); ++i) {
                                                     total += g_openings[i].median;
                                                     if (!g_openings[i].error.isEmpty())
                                                         throw platform::Failure(g_openings[i].error);
                                                 }
                                                 state.SetIterationTime(total);
                                             }
                                         } catch (const platform::Failure& failure) {
                                             state.SkipWithError(failure.message().toStdString().c_str());
                                         }
                                     })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

void printOpeningSummary()
{
    if (g_openings.empty())
        return;
    // Engines are listed in the order they first appear.
    QStringList engines;
    for (const Opening& o : g_openings)
        if (!engines.contains(o.engine))
            engines << o.engine;
    QStringList out;
    out << QString() << QStringLiteral("## Window openings") << QString();
    out << QStringLiteral("CPU time of a fresh process of each program, from its start (the application object, its "
                          "translations, the connections) to its first window painted with its data, offscreen "
                          "(QT_QPA_PLATFORM=offscreen); the median of the runs, in ms. Schools of the main road's shape "
                          "and history (17 weeks before the day).");
    out << QString();
    QString header = QStringLiteral("| program | first window |");
    QString rule = QStringLiteral("|---|---|");
    // Each engine gets one column per size followed by a ratio column.
    for (const QString& engine : engines) {
        for (const int students : kOpeningSizes) {
            header += QStringLiteral(" %1 %2 |").arg(engine).arg(QLocale(QLocale::English).toString(students));
            rule += QStringLiteral("---:|");
        }
        header += QStringLiteral(" %1 ×4 school |").arg(engine);
        rule += QStringLiteral("---:|");
    }
    out << header << rule;
    QStringList missed;
    QStringList failed;
    for (const Program& p : kPrograms) {
        const QString program = QString::fromUtf8(p.file);
        QString line = QStringLiteral("| %1 | %2 |").arg(program, QString::fromUtf8(p.shows));
        for (const QString& engine : engines) {
            const Opening* small = findOpening(engine, kOpeningSizes[0], program);
            const Opening* large = findOpening(engine, kOpeningSizes[1], program);
            line += QStringLiteral(" %1 | %2 |").arg(msText(small ? small->median : 0), msText(large ? large->median : 0));
            // The ratio appears only when both sizes have a result; e.g. 120 ms and 540 ms give
            // 4.5×, which the growth check below reports as missed.
            line += small && large ? QStringLiteral(" %1× |").arg(large->median / small->median, 0, 'f', 1)
                                   : QStringLiteral(" – |");
            // The time goal is checked only at the smaller size.
            if (small && small->median > kGoalSeconds)
                missed << QStringLiteral("%1 on %2 at %3 students: %4 ms").arg(program, engine).arg(kOpeningSizes[0]).arg(msText(small->median));
            if (small && large && large->median / small->median > 4.0)
                missed << QStringLiteral("%1 on %2 grows %3× for a school 4× as large").arg(program, engine).arg(large->median / small->median, 0, 'f', 1);
        }
        out << line;
    }
    // Every entry with an error is listed, whatever its size.
    for (const Opening& o : g_openings)
        if (!o.error.isEmpty())
            failed << QStringLiteral("%1 on %2 at %3 students: %4").arg(o.program, o.engine).arg(o.students).arg(o.error);
    out << QString() << QStringLiteral("Goal: each first window within %1 ms of CPU at %2 students, growing no more than "
                                       "linearly (×4) to %3:")
                            .arg(kGoalSeconds * 1000).arg(kOpeningSizes[0]).arg(kOpeningSizes[1]);
    if (missed.isEmpty() && failed.isEmpty())
        out << QStringLiteral("- met by every program");
    for (const QString& m : missed)
        out << QStringLiteral("- MISSED: %1").arg(m);
    for (const QString& f : failed)
        out << QStringLiteral("- FAILED: %1").arg(f);
    std::printf("%s\n", qPrintable(out.join(u'\n')));
    std::fflush(stdout);
}

} // namespace bench
