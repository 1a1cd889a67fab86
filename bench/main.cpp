// The main road against the engine's limit: the morning's reader intake and the authentication of a
// whole day's lessons, on SQLite and on PostgreSQL, each beside the same rows written through Qt in one
// transaction (the Qt limit), beside the same rows written through the engine's own client (the real
// limit: SQLite's C API, PostgreSQL's COPY) and beside the same work done the old way (no transaction).
// Every run of the authentication is checked against the day done lesson by lesson with the row-by-row
// statistics update: the tables must be equal. The statistics rebuild
// on a whole term of history is measured the same way (Rebuild.h), and the main road's cost per row in
// schools of 600 to 4,800 students (Scaling.h); every program's first window opening (Openings.h).
//
//   velmora_bench [--benchmark_filter=SQLite/...]      PostgreSQL from VELMORA_TEST_PG (no Database key)
//   velmora_bench --benchmark_filter=scaling           the scaling table alone
//   velmora_bench --benchmark_filter=openings          the window openings alone
//
// Environment: VELMORA_BENCH_DIR (working folder, default bench-data beside the executable),
// VELMORA_BENCH_ITERATIONS (runs of each measured piece of the main road, 5 at the least), VELMORA_BENCH_OLD_WAY_LESSONS
// (lessons in the old-way slice, default 3), VELMORA_BENCH_KEEP=1 (keep the working folder and the
// PostgreSQL databases).
#include "Openings.h"
#include "Rebuild.h"
#include "Scaling.h"
#include "School.h"
#include "Workloads.h"
#include "common/PeriodTimesLoader.h"
#include "common/schema/Schema.h"
#include "platform/ProgramStarter.h"
#include "platform/Values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace {

using bench::EngineBench;
using platform::Engine;

// Each authenticated lesson must show exactly this text once; the day's check compares the dialog
// seam's texts against it.
const QString& kCompleted = bench::kCompletedText;

// Reads a positive whole number from the environment and falls back on anything else.
int envNumber(const char* name, int fallback)
{
    // qEnvironmentVariableIntValue reports through ok whether the variable was set and parsed as a
    // number.
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    // Zero and negative values fall back as well. For example, VELMORA_BENCH_OLD_WAY_LESSONS=0
    // gives 3, and so does an unset or non-numeric value.
    return ok && value > 0 ? value : fallback;
}

// Runs of each measured piece of the main road: five at the least, so that a median means something.
int runsOfEach() { return std::max(5, envNumber("VELMORA_BENCH_ITERATIONS", 5)); }

// What the summary needs of one benchmark, gathered from the runs the reporter sees under its
// name. It holds no figures of its own when the benchmark failed, only the error.
struct Figure {
    // A running mean over all iterations seen. printSummary prefers the median counter and uses
    // this only when that counter is missing.
    double seconds = 0; // per iteration
    double iterations = 0;
    std::map<std::string, double> counters;
    std::string error;
};

// The console report as usual, plus every figure kept for the summary.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the benchmark's function name, such as "SQLite/intake", which is the label and work
    // that printSummary looks up again.
    std::map<std::string, Figure> figures;

    // Google Benchmark calls this once per benchmark with its iteration runs and, when asked for,
    // its aggregates.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The console report stays as it is; collecting comes on top of it.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates such as mean or median rows are skipped so that they are not counted as
            // further iterations.
            if (run.run_type != Run::RT_Iteration)
                continue;
            // operator[] creates an empty Figure the first time a name is seen.
            Figure& figure = figures[run.run_name.function_name];
            // A failed run keeps only its message. main turns any error into exit status 1.
            if (run.error_occurred) {
                figure.error = run.error_message;
                continue;
            }
            // The mean is rebuilt from the old total. For example, 5 iterations at 0.1 s plus a
            // run of 5 iterations with 0.7 s accumulated gives a total of 1.2 s, then 10
            // iterations, so 0.12 s each.
            const double total = figure.seconds * figure.iterations + run.real_accumulated_time;
            figure.iterations += static_cast<double>(run.iterations);
            figure.seconds = total / figure.iterations;
            // Counters are overwritten by the latest run, so the summary sees the values the last
            // run set.
            for (const auto& [name, counter] : run.counters)
                figure.counters[name] = counter.value;
        }
    }
};

// Everything the benchmarks share: the school, its reader files, and the school on each engine.
class BenchRun {
public:
    // Builds everything once, before any benchmark is registered, so that every engine works from
    // the same school and reader files.
    BenchRun()
    {
        m_folder = qEnvironmentVariable("VELMORA_BENCH_DIR",
                                        QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data"));
        // Removing the folder first means files from an earlier run cannot leak into this one.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder + QStringLiteral("/prg/exe"));
        QDir().mkpath(m_folder + QStringLiteral("/terminals"));
        platform::setProgramFolder(m_folder + QStringLiteral("/prg/exe"));
        // Work done outside an engine's own seam shows its texts here. Every question gets Yes, so
        // nothing waits on a person.
        platform::installDialogs(&m_dialogs);

        // The installation's own period times, from a throw-away master database.
        {
            // A connection name of its own keeps this short-lived master apart from the engines'
            // connections.
            const QString name = QStringLiteral("bench_periods");
            common::AppContext periods;
            periods.master = platform::openDatabase(
                QStringLiteral("Provider=SQLite;Data Source=%1/periods.db").arg(m_folder), name, platform::OpenMode::Create);
            // The master schema and installation data are written only so that LoadPeriodTimes can
            // read the period times the school is built on.
            common::schema::createSchema(periods.master, common::schema::DatabaseKind::Master);
            common::schema::writeInstallationData(periods.master);
            common::LoadPeriodTimes(periods);
            m_school = bench::buildSchool(periods.periods);
            // Drops this handle first, so that the named connection is no longer held when it is
            // closed on the next line.
            periods.master = QSqlDatabase();
            platform::closeDatabase(name);
        }
        // The reader files are generated once from the school and shared by every engine's intake.
        m_files = bench::readerFiles(m_school);
        // "Today" is the benchmark day, after the last lesson.
        platform::Clock::set(QDateTime(m_school.day, QTime(16, 30, 0)));

        // SQLite always comes first. The summary relies on this order when it divides engines[1]
        // by engines[0] as PostgreSQL ÷ SQLite.
        m_engines.push_back(std::make_unique<EngineBench>(Engine::SQLite, m_folder, QString()));
        // PostgreSQL is benchmarked only when VELMORA_TEST_PG is set and not empty.
        const QString server = qEnvironmentVariable("VELMORA_TEST_PG");
        if (!server.isEmpty())
            m_engines.push_back(std::make_unique<EngineBench>(Engine::PostgreSQL, m_folder, server));
    }

    // The engine benches are destroyed before the dialog seam is uninstalled and the folder
    // removed, so their own cleanup still runs while both exist.
    ~BenchRun()
    {
        // Clears the engines before anything else, for the reason given above.
        m_engines.clear();
        // Uninstalls the dialog seam, since m_dialogs is destroyed with this object.
        platform::installDialogs(nullptr);
        // Only an exact "1" keeps the working folder; any other value removes it.
        if (qEnvironmentVariable("VELMORA_BENCH_KEEP") != QLatin1String("1"))
            QDir(m_folder).removeRecursively();
    }

    const QString& folder() const { return m_folder; }
    const bench::School& school() const { return m_school; }
    // The number of reader lines over all files, which is the day's count shown in the summary.
    int lines() const
    {
        int n = 0;
        for (const QStringList& file : m_files)
            n += static_cast<int>(file.size());
        return n;
    }
    const std::vector<std::unique_ptr<EngineBench>>& engines() const { return m_engines; }

    // Writes the school on an engine only when a benchmark first asks for it. A filter that
    // selects one engine's benchmarks therefore never pays for the other engine, and printSummary
    // leaves unprepared engines out.
    EngineBench& ready(EngineBench& engine)
    {
        if (!engine.prepared()) {
            // Every engine reads the day's files from the same terminals folder.
            engine.prepare(m_school, m_files, m_folder + QStringLiteral("/terminals"));
            std::printf("# %s: school written in %.1f s (%d authenticated rows of history)\n",
                        qPrintable(engine.label()), engine.preparationSeconds(), engine.historyRows());
            // Flushes so that the preparation line comes out before the benchmark's own console
            // report.
            std::fflush(stdout);
        }
        return engine;
    }

private:
    QString m_folder;
    bench::School m_school;
    std::vector<QStringList> m_files;
    std::vector<std::unique_ptr<EngineBench>> m_engines;
    // Installed in the constructor and uninstalled in the destructor, so it lives exactly as long
    // as the run.
    bench::BenchDialogs m_dialogs; // the seam for work done outside an engine's own
};

// The registered lambdas capture only an engine pointer and reach the shared run through this. It
// is set in main for as long as the benchmarks run.
BenchRun* g_run = nullptr;

// Runs one measured piece; a failure stops the benchmark with its message instead of the program.
template <typename Body>
void guarded(benchmark::State& state, Body body)
{
    // An exception that escapes would end the whole program, so each failure is turned into this
    // one benchmark's error instead.
    try {
        body();
    } catch (const std::exception& error) {
        // platform::Failure carries its own message. Any other std::exception falls back on
        // what(), read as local 8-bit text.
        const QString text = dynamic_cast<const platform::Failure*>(&error)
                                 ? static_cast<const platform::Failure&>(error).message()
                                 : QString::fromLocal8Bit(error.what());
        // SkipWithError marks the run as failed. CollectingReporter then records the message and
        // main exits with status 1.
        state.SkipWithError(text.toStdString().c_str());
    }
}

// Every run of a benchmark kept, so that the summary gives the median with the spread: on a machine
// shared with other work single runs wander, and one fastest run flatters.
class RunTimes {
public:
    // Keeps a reference to the state, so it must not outlive the benchmark body that created it.
    explicit RunTimes(benchmark::State& state) : m_state(state) {}
    // scale: an old-way slice stands for the whole day.
    void add(const bench::Timing& timing, double scale = 1)
    {
        // The scale is applied to wall and CPU alike. For example, a slice of 3 out of 40 lessons
        // has a scale of about 13.3.
        const double wall = timing.wall * scale;
        // With UseManualTime, only this time counts for the benchmark, so the resets between runs
        // are left out.
        m_state.SetIterationTime(wall);
        m_runs.push_back({wall, timing.cpu * scale});
        m_workCpu.push_back((timing.cpu + timing.serverCpu) * scale);
        // Sorted again on each add so that the median below always covers every run so far.
        std::sort(m_workCpu.begin(), m_workCpu.end());
        std::vector<std::pair<double, double>> sorted = m_runs;
        // Pairs sort by wall time first, so each CPU time stays with its own run.
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        // The median wall time. With 5 runs it is sorted[2]; with 4 runs it is the mean of
        // sorted[1] and sorted[2].
        const double median = n % 2 ? sorted[n / 2].first : (sorted[n / 2 - 1].first + sorted[n / 2].first) / 2;
        m_state.counters["median_ms"] = median * 1000;
        m_state.counters["min_ms"] = sorted.front().first * 1000;
        m_state.counters["max_ms"] = sorted.back().first * 1000;
        // This is the CPU time of the run with the lower-middle wall time, not a median of the CPU
        // times.
        m_state.counters["cpu_ms"] = sorted[(n - 1) / 2].second * 1000;
        // This program's and the server's CPU time, median: what the host's load moves least.
        m_state.counters["work_cpu_ms"] = (m_workCpu[(n - 1) / 2] + m_workCpu[n / 2]) / 2 * 1000;
        // The counters are rewritten after each run, so the reporter sees the values for all runs
        // of the last iteration.
        m_state.counters["runs"] = static_cast<double>(n);
    }

private:
    benchmark::State& m_state;
    std::vector<std::pair<double, double>> m_runs;
    std::vector<double> m_workCpu;
};

// Everything the work showed besides the expected texts, for a run that went wrong.
QString unexpectedTexts(const QStringList& shown, const QString& expected = {})
{
    // With the default empty expected text, every non-empty text shown counts as unexpected.
    QStringList other;
    for (const QString& text : shown)
        if (text != expected)
            other << text;
    // For example, the texts "A", "認証完了" and "B" with kCompleted expected give "A | B".
    return other.join(QStringLiteral(" | "));
}

// Registers eight benchmarks for one engine, each named label/work. printSummary finds them again
// by these names.
void registerEngine(EngineBench* engine)
{
    const std::string l = engine->label().toStdString();
    // Every piece runs this fixed number of iterations, so the median and spread always cover the
    // same count of runs.
    const int iterations = runsOfEach();
    // How many lessons the old-way authentication slice covers before it is scaled up to the day.
    const int oldWayLessons = envNumber("VELMORA_BENCH_OLD_WAY_LESSONS", 3);

    // The day's reader intake. Each run first puts the files back and empties the raw table.
    benchmark::RegisterBenchmark((l + "/intake").c_str(), [engine](benchmark::State& state) {
        guarded(state, [&] {
            EngineBench& e = g_run->ready(*engine);
            RunTimes best(state);
            for (auto _ : state) {
                e.resetForIntake();
                rollgate::IntakeResult result;
                best.add(e.intake(result));
                // A complete intake records every line, rejects none and shows no dialog.
                // QString::arg fills the lowest-numbered marker first, so %4 receives the
                // unexpected texts even though they are passed fourth.
                if (result.end != rollgate::IntakeEnd::Finished || result.recorded != e.intakeLines()
                    || result.rejected != 0 || !e.dialogs().shown.isEmpty())
                    throw platform::Failure(QStringLiteral("intake: %1 of %2 lines recorded, %3 rejected, %5 files, end %6; %4")
                                                .arg(result.recorded).arg(e.intakeLines()).arg(result.rejected)
                                                .arg(unexpectedTexts(e.dialogs().shown)).arg(result.files).arg(static_cast<int>(result.end)));
                // Set on every run, so the value from the last run is the one reported.
                state.counters["files"] = result.files;
            }
            // Set once after the loop. It gives the same count the intake was checked against.
            state.counters["lines"] = e.intakeLines();
        });
    })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);

    // The Qt limit: the raw rows the intake writes, inserted into the scratch database's empty raw
    // table.
    benchmark::RegisterBenchmark((l + "/intake_engine_limit").c_str(), [engine](benchmark::State& state) {
        guarded(state, [&] {
            EngineBench& e = g_run->ready(*engine);
            RunTimes best(state);
            for (auto _ : state) {
                e.resetForIntakeBaseline();
                best.add(e.intakeBaseline());
            }
            // The number of raw rows, which can differ from the number of lines read.
            state.counters["rows"] = static_cast<double>(e.intakeWrittenRows().rows.size());
        });
    })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);

    // The same rows through the engine's own client, after the same reset as the Qt limit.
    benchmark::RegisterBenchmark((l + "/intake_real_limit").c_str(), [engine](benchmark::State& state) {
        guarded(state, [&] {
            EngineBench& e = g_run->ready(*engine);
            RunTimes best(state);
            for (auto _ : state) {
                e.resetForIntakeBaseline();
                best.add(e.intakeRealLimit());
            }
            state.counters["rows"] = static_cast<double>(e.intakeWrittenRows().rows.size());
        });
    })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);

    // The old way covers only the first room's file, and its time is scaled up to all of the day's
    // lines.
    benchmark::RegisterBenchmark((l + "/intake_old_way").c_str(), [engine](benchmark::State& state) {
        guarded(state, [&] {
            EngineBench& e = g_run->ready(*engine);
            RunTimes best(state);
            for (auto _ : state) {
                e.resetForIntake();
                int slice = 0;
                const bench::Timing measured = e.intakeOldWay(slice);
                // For example, 12,000 lines in the day with 3,000 in the slice gives a scale of 4,
                // so the wall and CPU times are multiplied by 4.
                const double scale = static_cast<double>(e.intakeLines()) / slice;
                best.add(measured, scale);
                state.counters["slice_lines"] = slice;
                state.counters["scale"] = scale;
            }
        });
    })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);

    // Authenticates every lesson of the day after resetting to the intake's raw rows and last
    // night's tables.
    benchmark::RegisterBenchmark((l + "/authenticate_day").c_str(), [engine](benchmark::State& state) {
        guarded(state, [&] {
            EngineBench& e = g_run->ready(*engine);
            RunTimes best(state);
            for (auto _ : state) {
                e.resetForAuthentication();
                // Only the first run records what the day writes. Later runs find the rows already
                // kept and are not slowed by the recording.
                const bool measureWrites = !e.hasWrittenRows();
                if (measureWrites)
                    e.beginMeasuringWrites();
                int completed = 0;
                best.add(e.authenticate(e.dayLessons(), completed));
                if (measureWrites)
                    e.endMeasuringWrites();
                const QStringList& shown = e.dialogs().shown;
                // Each lesson must complete and show kCompleted exactly once, and nothing else may
                // be shown. For example, 40 lessons require 40 completions, 40 copies of the text
                // and 40 texts in all.
                if (completed != static_cast<int>(e.dayLessons().size())
                    || shown.count(kCompleted) != completed || shown.size() != completed)
                    throw platform::Failure(QStringLiteral("authentication: %1 of %2 lessons completed; %3")
                                                .arg(completed).arg(e.dayLessons().size())
                                                .arg(unexpectedTexts(shown, kCompleted)));
                // The completion message proves little: the tables must be those of the row-by-row day.
                if (const QString difference = e.differenceFromRowByRow(); !difference.isEmpty())
                    throw platform::Failure(QStringLiteral("authentication: tables differ from the row-by-row day: %1")
                                                .arg(difference));
            }
            // Set after the loop, once writtenRows() is known to hold the rows recorded during the
            // first run.
            state.counters["lessons"] = static_cast<double>(e.dayLessons().size());
            state.counters["raw_rows"] = e.rawRowsAfterIntake();
            state.counters["rows_written"] = e.writtenRows().total();
        });
    })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);

    // The Qt limit for the authentication: the rows it writes, inserted into the empty tables of
    // the scratch database.
    benchmark::RegisterBenchmark((l + "/authenticate_engine_limit").c_str(), [engine](benchmark::State& state) {
        guarded(state, [&] {
            EngineBench& e = g_run->ready(*engine);
            RunTimes best(state);
            for (auto _ : state) {
                e.resetForAuthenticationBaseline();
                best.add(e.authenticationBaseline());
            }
            // writtenRows() is not const; the counter gives the number of rows this limit inserts.
            state.counters["rows"] = e.writtenRows().total();
        });
    })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);

    // The same rows written through the engine's own client.
    benchmark::RegisterBenchmark((l + "/authenticate_real_limit").c_str(), [engine](benchmark::State& state) {
        guarded(state, [&] {
            EngineBench& e = g_run->ready(*engine);
            RunTimes best(state);
            for (auto _ : state) {
                e.resetForAuthenticationBaseline();
                best.add(e.authenticationRealLimit());
            }
            state.counters["rows"] = e.writtenRows().total();
        });
    })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);

    // Uses the authentication's own reset, and its result must match the row-by-row day just as
    // the real run must.
    benchmark::RegisterBenchmark((l + "/authenticate_fair_limit").c_str(), [engine](benchmark::State& state) {
        guarded(state, [&] {
            EngineBench& e = g_run->ready(*engine);
            RunTimes best(state);
            for (auto _ : state) {
                e.resetForAuthentication();
                best.add(e.authenticationFairLimit());
                if (const QString difference = e.differenceFromRowByRow(); !difference.isEmpty())
                    throw platform::Failure(QStringLiteral("fair limit: tables differ from the row-by-row day: %1").arg(difference));
            }
        });
    })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);

    // Captures oldWayLessons by value, because the lambda runs after registerEngine has returned.
    benchmark::RegisterBenchmark((l + "/authenticate_old_way").c_str(), [engine, oldWayLessons](benchmark::State& state) {
        guarded(state, [&] {
            EngineBench& e = g_run->ready(*engine);
            RunTimes best(state);
            for (auto _ : state) {
                e.resetForAuthentication();
                const auto& lessons = e.dayLessons();
                // The day's first lesson shifts the day windows once for the whole day; it is done the
                // new way beforehand so that the slice, scaled up, holds no share of it.
                int completed = 0;
                // Takes the first lesson out of the measured slice. Its completion text lands in
                // the dialogs but is not checked here.
                e.authenticate({lessons.front()}, completed);
                // The first lesson is left out of the slice. For example, 40 lessons with 3 asked
                // for give 3; 3 lessons in all give at most 2.
                const int count = std::min<int>(oldWayLessons, static_cast<int>(lessons.size()) - 1);
                if (count < 1)
                    throw platform::Failure(QStringLiteral("the day has too few lessons for an old-way slice"));
                // The slice begins right after the lesson done beforehand.
                const std::vector<rollgate::LessonKey> slice(lessons.begin() + 1, lessons.begin() + 1 + count);
                // The scale divides the full lesson count, first lesson included, by the slice.
                // For example, 40 / 3 gives 13.3.
                const double scale = static_cast<double>(lessons.size()) / count;
                best.add(e.authenticateOldWay(slice), scale);
                state.counters["slice_lessons"] = count;
                state.counters["scale"] = scale;
            }
        });
    })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// ---- Summary ---------------------------------------------------------------------------------------

QString cpuModel()
{
    // Reads the first "model name" line, which exists only on Linux. Elsewhere, or when it cannot
    // be read, the model is "unknown".
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    return QStringLiteral("unknown");
}

// For example, 0.0426 gives "43 ms" and 1.234 gives "1.23 s".
QString timeText(double seconds)
{
    // Zero stands for a piece that was not measured or that failed, so it prints a dash.
    if (seconds <= 0)
        return QStringLiteral("–");
    return seconds < 1 ? QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 0) : QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
}

// For example, 0.3 s against 0.1 s gives "3.0×". If either side is missing, it prints a dash.
QString ratioText(double value, double base)
{
    if (value <= 0 || base <= 0)
        return QStringLiteral("–");
    return QStringLiteral("%1×").arg(value / base, 0, 'f', 1);
}

// Prints the Markdown summary from the collected figures, covering only the engines that were
// prepared.
void printSummary(const BenchRun& run, const std::map<std::string, Figure>& figures)
{
    // A failed benchmark counts as missing, so every figure built from it becomes 0 and prints as
    // a dash.
    const auto figure = [&](const EngineBench& e, const char* work) -> const Figure* {
        const auto found = figures.find(e.label().toStdString() + "/" + work);
        return found == figures.end() || !found->second.error.empty() ? nullptr : &found->second;
    };
    // The median run of each piece, and its spread (see RunTimes).
    const auto secondsOf = [&](const EngineBench& e, const char* work) {
        const Figure* f = figure(e, work);
        if (!f)
            return 0.0;
        // Prefers the median of RunTimes and falls back on the mean per iteration.
        return f->counters.count("median_ms") ? f->counters.at("median_ms") / 1000 : f->seconds;
    };
    const auto spreadOf = [&](const EngineBench& e, const char* work) {
        const Figure* f = figure(e, work);
        if (!f || !f->counters.count("min_ms"))
            return QStringLiteral("–");
        return QStringLiteral("%1–%2").arg(timeText(f->counters.at("min_ms") / 1000), timeText(f->counters.at("max_ms") / 1000));
    };
    // Takes the counter from the first engine that has it, which is SQLite's when SQLite ran. The
    // row titles therefore use its counts.
    const auto counter = [&](const char* work, const char* name) -> double {
        for (const auto& e : run.engines())
            if (const Figure* f = figure(*e, work); f && f->counters.count(name))
                return f->counters.at(name);
        return 0;
    };

    // Unprepared engines had all their benchmarks filtered out and get no column.
    std::vector<const EngineBench*> engines;
    for (const auto& e : run.engines())
        if (e->prepared())
            engines.push_back(e.get());
    if (engines.empty())
        return;

    const bench::School& school = run.school();
    int registrations = 0;
    for (const auto& list : school.registered)
        registrations += static_cast<int>(list.size());

    QStringList out;
    out << QString() << QStringLiteral("## Summary") << QString();
    out << QStringLiteral("Machine: %1 CPUs, %2.").arg(QThread::idealThreadCount()).arg(cpuModel());
    for (const EngineBench* e : engines)
        out << QStringLiteral("- %1").arg(e->versionText());
    // The 35 weeks and week 18 are fixed in this text and are not computed from the school.
    out << QStringLiteral("School: %1 students, %2 subjects, %3 registrations, term of 35 weeks from %4; day %5 "
                          "(week 18) with %6 lessons, %7 reader lines in %8 files; %9 authenticated rows of history.")
               .arg(school.students.size()).arg(school.subjects.size()).arg(registrations)
               .arg(school.termStart.toString(Qt::ISODate), school.day.toString(Qt::ISODate))
               .arg(school.lessonsOn(school.day).size()).arg(run.lines()).arg(school.rooms)
               .arg(engines.front()->historyRows());
    out << QStringLiteral("Times are the median of %1 runs with their spread (fastest–slowest); old way: a slice, "
                          "scaled to the day. × Qt limit: ratio to the same rows inserted through Qt (one prepared "
                          "statement per table, one transaction); × real limit: ratio to the same rows written through "
                          "the engine's own client (SQLite: C API, prepared statement, one transaction; PostgreSQL: COPY "
                          "FROM STDIN, one transaction); × fair limit: ratio to the same final tables reached lesson by lesson, one "
                          "unit of work per lesson, by the cheapest statements of the engine's own client (new rows by "
                          "prepared insert / COPY, changed and deleted rows by one statement a table). The limits' rows "
                          "are encoded before the clock. Wall / CPU: the ratio of wall times, and of CPU times (this "
                          "program's and, on PostgreSQL, the server processes' serving it), which the host's load moves "
                          "less. The machine may be shared with other work.")
               .arg(runsOfEach());
    out << QString();

    // Each engine adds five columns: median, spread, and the ratios to the Qt, real and fair
    // limits.
    QString header = QStringLiteral("| work |");
    QString rule = QStringLiteral("|---|");
    for (const EngineBench* e : engines) {
        header += QStringLiteral(" %1 median | spread | × Qt limit | × real limit, wall / CPU | × fair limit, wall / CPU |").arg(e->label());
        rule += QStringLiteral("---:|---:|---:|---:|---:|");
    }
    // The PostgreSQL ÷ SQLite column needs both engines prepared, with SQLite at index 0.
    if (engines.size() > 1) {
        header += QStringLiteral(" PostgreSQL ÷ SQLite |");
        rule += QStringLiteral("---:|");
    }
    out << header << rule;

    // The CPU time of the work, this program's and the server's (median of the runs).
    const auto cpuOf = [&](const EngineBench& e, const char* work) {
        const Figure* f = figure(e, work);
        return f && f->counters.count("work_cpu_ms") ? f->counters.at("work_cpu_ms") / 1000 : 0.0;
    };
    // A null limit name means the row has no such limit, so the cell shows a dash.
    const auto wallAndCpu = [&](const EngineBench& e, const char* work, const char* limit) {
        if (!limit)
            return QStringLiteral("–");
        return ratioText(secondsOf(e, work), secondsOf(e, limit)) + QStringLiteral(" / ")
               + ratioText(cpuOf(e, work), cpuOf(e, limit));
    };
    // One table row. The fair limit defaults to null, so only authentication rows fill that
    // column.
    const auto row = [&](const QString& title, const char* work, const char* qtLimit, const char* realLimit,
                         const char* fairLimit = nullptr) {
        QString line = QStringLiteral("| %1 |").arg(title);
        for (const EngineBench* e : engines)
            line += QStringLiteral(" %1 | %2 | %3 | %4 | %5 |")
                        .arg(timeText(secondsOf(*e, work)), spreadOf(*e, work),
                             ratioText(secondsOf(*e, work), secondsOf(*e, qtLimit)), wallAndCpu(*e, work, realLimit),
                             wallAndCpu(*e, work, fairLimit));
        // engines[1] over engines[0], for example 0.9 s against 0.3 s gives "3.0×".
        if (engines.size() > 1)
            line += QStringLiteral(" %1 |").arg(ratioText(secondsOf(*engines[1], work), secondsOf(*engines[0], work)));
        out << line;
    };
    const int lines = run.lines();
    // The raw rows the intake writes, as counted by its Qt-limit benchmark.
    const double rawRows = counter("intake_engine_limit", "rows");
    row(QStringLiteral("(1) reader intake of the day: %1 lines → %2 raw rows").arg(lines).arg(rawRows),
        "intake", "intake_engine_limit", "intake_real_limit");
    // A limit compared with itself gives 1.0×, which anchors each column.
    row(QStringLiteral("(3) Qt limit: those %1 raw rows through Qt").arg(rawRows), "intake_engine_limit",
        "intake_engine_limit", "intake_real_limit");
    row(QStringLiteral("(3) real limit: those %1 raw rows, C API / COPY").arg(rawRows), "intake_real_limit",
        "intake_engine_limit", "intake_real_limit");
    row(QStringLiteral("(4) old way, no transaction (%1 lines, ×%2)")
            .arg(counter("intake_old_way", "slice_lines")).arg(counter("intake_old_way", "scale"), 0, 'f', 1),
        "intake_old_way", "intake_engine_limit", "intake_real_limit");
    // The rows written by the day's authentication, recorded on its first run.
    const double authRows = counter("authenticate_day", "rows_written");
    row(QStringLiteral("(2) authentication of the day's %1 lessons: %2 rows written")
            .arg(counter("authenticate_day", "lessons")).arg(authRows),
        "authenticate_day", "authenticate_engine_limit", "authenticate_real_limit", "authenticate_fair_limit");
    row(QStringLiteral("(3) Qt limit: those %1 rows through Qt").arg(authRows), "authenticate_engine_limit",
        "authenticate_engine_limit", "authenticate_real_limit");
    row(QStringLiteral("(3) real limit: those %1 rows, C API / COPY").arg(authRows), "authenticate_real_limit",
        "authenticate_engine_limit", "authenticate_real_limit", "authenticate_fair_limit");
    row(QStringLiteral("(3) fair limit: the same final tables lesson by lesson, insert / COPY, UPDATE … FROM"),
        "authenticate_fair_limit", "authenticate_engine_limit", "authenticate_real_limit", "authenticate_fair_limit");
    row(QStringLiteral("(4) old way, no transaction (%1 lessons, ×%2)")
            .arg(counter("authenticate_old_way", "slice_lessons")).arg(counter("authenticate_old_way", "scale"), 0, 'f', 1),
        "authenticate_old_way", "authenticate_engine_limit", "authenticate_real_limit");

    // This program's CPU time as a share of the median wall time. For example, 30 ms of CPU over
    // 120 ms gives "25 %".
    const auto cpuShare = [&](const EngineBench& e, const char* work) {
        const Figure* f = figure(e, work);
        if (!f || !f->counters.count("cpu_ms") || !f->counters.count("median_ms") || f->counters.at("median_ms") <= 0)
            return QStringLiteral("–");
        return QStringLiteral("%1 %").arg(100 * f->counters.at("cpu_ms") / f->counters.at("median_ms"), 0, 'f', 0);
    };
    out << QString() << QStringLiteral("This program's own CPU time as a share of the wall time (the rest is spent waiting "
                                       "on the disk, or on the PostgreSQL server and the network):");
    for (const EngineBench* e : engines)
        out << QStringLiteral("- %1: intake %2, its Qt limit %3, its real limit %4; authentication %5, its Qt limit %6, "
                              "its real limit %7")
                   .arg(e->label(), cpuShare(*e, "intake"), cpuShare(*e, "intake_engine_limit"),
                        cpuShare(*e, "intake_real_limit"), cpuShare(*e, "authenticate_day"),
                        cpuShare(*e, "authenticate_engine_limit"), cpuShare(*e, "authenticate_real_limit"));

    // Lists, for each engine, the rows the authentication writes per table.
    for (const EngineBench* e : engines) {
        // writtenRows() is not const, and the summary only holds const pointers.
        EngineBench* engine = const_cast<EngineBench*>(e);
        // Skips engines whose authentication never ran, so that nothing is triggered here.
        if (!engine->hasWrittenRows())
            continue;
        QStringList parts;
        for (const bench::TableRows& t : engine->writtenRows().tables)
            parts << QStringLiteral("%1 %2").arg(t.table).arg(t.rows.size());
        out << QString() << QStringLiteral("Rows the day's authentication writes on %1 (new or changed): %2; raw rows deleted: %3.")
                              .arg(e->label(), parts.join(QStringLiteral(", ")))
                              .arg(engine->writtenRows().deleted);
    }

    out << QString() << QStringLiteral("Goals:");
    // A ratio at or below the limit is met. For example, 0.9 s against a real limit of 0.4 s gives
    // 2.3×, which misses a goal of 2×.
    const auto goal = [&](const QString& what, double value, double base, double limit) {
        // Either side missing, for example a failed or filtered benchmark, is reported as not
        // measured rather than as a ratio.
        if (value <= 0 || base <= 0) {
            out << QStringLiteral("- %1: not measured").arg(what);
            return;
        }
        const double ratio = value / base;
        out << QStringLiteral("- %1: %2× (goal ≤ %3×) %4")
                   .arg(what).arg(ratio, 0, 'f', 1).arg(limit)
                   .arg(ratio <= limit ? QStringLiteral("met") : QStringLiteral("MISSED"));
    };
    for (const EngineBench* e : engines) {
        goal(QStringLiteral("%1 intake ÷ real limit").arg(e->label()), secondsOf(*e, "intake"), secondsOf(*e, "intake_real_limit"), 2);
        goal(QStringLiteral("%1 authentication ÷ real limit").arg(e->label()), secondsOf(*e, "authenticate_day"),
             secondsOf(*e, "authenticate_real_limit"), 3);
        goal(QStringLiteral("%1 authentication ÷ fair limit, wall").arg(e->label()), secondsOf(*e, "authenticate_day"),
             secondsOf(*e, "authenticate_fair_limit"), 3);
        goal(QStringLiteral("%1 authentication ÷ fair limit, CPU").arg(e->label()), cpuOf(*e, "authenticate_day"),
             cpuOf(*e, "authenticate_fair_limit"), 3);
        goal(QStringLiteral("%1 intake ÷ Qt limit").arg(e->label()), secondsOf(*e, "intake"), secondsOf(*e, "intake_engine_limit"), 3);
        goal(QStringLiteral("%1 authentication ÷ Qt limit").arg(e->label()), secondsOf(*e, "authenticate_day"),
             secondsOf(*e, "authenticate_engine_limit"), 5);
    }
    // With both engines prepared, PostgreSQL may take at most five times SQLite's median.
    if (engines.size() > 1) {
        goal(QStringLiteral("PostgreSQL ÷ SQLite, intake"), secondsOf(*engines[1], "intake"), secondsOf(*engines[0], "intake"), 5);
        goal(QStringLiteral("PostgreSQL ÷ SQLite, authentication"), secondsOf(*engines[1], "authenticate_day"),
             secondsOf(*engines[0], "authenticate_day"), 5);
    } else if (run.engines().size() == 1) {
        out << QStringLiteral("- PostgreSQL: not measured (VELMORA_TEST_PG is not set)");
    }
    // Printed as one block after all of the console reports.
    std::printf("%s\n", qPrintable(out.join(u'\n')));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Google Benchmark removes its own --benchmark_ flags from argc and argv before Qt sees the
    // rest.
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    int status = 0;
    try {
        // Built inside the try block so that a Failure while creating the school or the databases
        // ends with a message and status 1.
        BenchRun run;
        // Must be set before RunSpecifiedBenchmarks, because the registered lambdas reach the run
        // through it.
        g_run = &run;
        for (const auto& engine : run.engines()) {
            registerEngine(engine.get());
            // The rebuild, scaling and openings benchmarks get their own folder and server
            // settings rather than this run's EngineBench.
            bench::registerRebuildBenchmarks(engine->engine(), run.folder(), qEnvironmentVariable("VELMORA_TEST_PG"));
            bench::registerScalingBenchmarks(engine->engine(), {run.folder(), qEnvironmentVariable("VELMORA_TEST_PG"),
                                                                run.school().periods, runsOfEach()});
            bench::registerOpeningBenchmarks(engine->engine(), {run.folder(), qEnvironmentVariable("VELMORA_TEST_PG"),
                                                                run.school().periods, runsOfEach()});
        }
        CollectingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // The summaries are printed after every benchmark has run, in the same order as the header
        // describes the work.
        printSummary(run, reporter.figures);
        bench::printRebuildSummary();
        bench::printScalingSummary();
        bench::printOpeningSummary();
        bench::closeRebuildBenchmarks();
        // Any benchmark that ended with an error makes the exit status 1, although the summaries
        // are still printed.
        for (const auto& [name, figure] : reporter.figures)
            if (!figure.error.empty())
                status = 1;
        benchmark::Shutdown();
        // Cleared before the run is destroyed at the end of the try block.
        g_run = nullptr;
    } catch (const platform::Failure& failure) {
        std::fprintf(stderr, "velmora_bench: %s\n", qPrintable(failure.message()));
        return 1;
    }
    return status;
}
