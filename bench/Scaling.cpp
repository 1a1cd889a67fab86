/*
 * Measures the day's reader intake and authentication on synthetic schools of four sizes and
 * reports how their cost per written row grows with the school. Each registered benchmark calls
 * measure once. It builds the school and writes it through an EngineBench, then times each piece
 * beside the engine's own bulk write of the same rows. Along the way it checks the results and,
 * once per school, compares the tables with the same day done row by row. Results collect in
 * g_results, which printScalingSummary turns into a markdown table and a flat-or-not verdict per
 * engine and work.
 */
#include "Scaling.h"

#include "School.h"
#include "Workloads.h"
#include "platform/Dialogs.h"
#include "platform/Values.h"

#include <QDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

namespace {

using platform::Engine;

// Each size must be a positive multiple of kStudentsPerRoom; otherwise buildSchool throws and the
// benchmark is skipped with that message.
constexpr int kSizes[] = {600, 1200, 2400, 4800};
// A larger school may cost this much more per row and still count as flat: the machine is shared and
// single figures wander by about as much.
constexpr double kFlatTolerance = 1.5;

// Median and spread of the runs of one piece.
struct Spread {
    double median = 0;
    double fastest = 0;
    double slowest = 0;
};

// Sorts its own copy and takes the middle run, or the mean of the two middle runs when the count
// is even: {3, 1, 4, 2} sorts to {1, 2, 3, 4} and gives a median of 2.5. With no runs every field
// stays 0, which the text helpers print as a dash.
Spread spreadOf(std::vector<double> runs)
{
    Spread s;
    if (runs.empty())
        return s;
    std::sort(runs.begin(), runs.end());
    const std::size_t n = runs.size();
    s.median = n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
    s.fastest = runs.front();
    s.slowest = runs.back();
    return s;
}

// One timed piece of the day: the work as the application does it, the native bulk write of the
// same rows, and how many rows that is. The per-row figures of both work and limit divide by rows.
struct Piece {
    Spread work;
    Spread realLimit;
    int rows = 0;
};

// Everything one school's benchmark yields. engine holds EngineBench's label, which the summary
// uses to group and order its rows.
struct ScalingResult {
    QString engine;
    int students = 0;
    int runs = 0;
    int lessons = 0;
    int lines = 0;
    int historyRows = 0;
    double preparation = 0; // writing the school
    double measuring = 0;   // everything after it: runs, resets between them, the row-by-row check
    double check = 0;       // the row-by-row check alone
    Piece intake;
    Piece authentication;
};

// Appended to by the registered benchmarks in the order they run, and read only by
// printScalingSummary.
std::vector<ScalingResult> g_results;

// Leaves the clock and the dialog seam as the benchmark found them: the main road's school lives on.
class Surroundings {
public:
    // Both are captured at construction and put back by the destructor, even when measure leaves
    // by an exception. That keeps the clock set for the school's day, and any seam an EngineBench
    // installs, from reaching later benchmarks. Copying is deleted so the restore happens exactly
    // once.
    Surroundings() : m_now(platform::Clock::now()), m_seam(&platform::dialogs()) {}
    ~Surroundings()
    {
        platform::Clock::set(m_now);
        platform::installDialogs(m_seam);
    }
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;

private:
    QDateTime m_now;
    platform::DialogSeam* m_seam;
};

// Calls work with the run index 0..runs-1 and keeps only each run's wall time.
template <typename Work>
Spread timesOf(int runs, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(work(i).wall);
    return spreadOf(std::move(times));
}

// Builds a school with kScalingWeeksOfHistory weeks of history and writes its reader files into a
// fresh terminals folder. It then sets the clock to 16:30 on the school's day before the engine is
// prepared. Any failed check throws platform::Failure, which the registered benchmark turns into a
// skipped run.
ScalingResult measure(Engine engine, int students, const ScalingSetting& setting)
{
    const Surroundings surroundings;
    const School school = buildSchool(setting.periods, History::UpToWeek18, {students, kScalingWeeksOfHistory});
    const std::vector<QStringList> files = readerFiles(school);
    const QString name = QStringLiteral("scaling%1").arg(students);
    const QString terminals = QStringLiteral("%1/%2-%3-terminals")
                                  .arg(setting.folder, name, engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"));
    // Clearing the folder first leaves nothing from an earlier run of the same engine and size.
    QDir(terminals).removeRecursively();
    QDir().mkpath(terminals);
    platform::Clock::set(QDateTime(school.day, QTime(16, 30, 0)));

    ScalingResult r;
    r.students = students;
    r.runs = setting.runs;
    r.lessons = static_cast<int>(school.lessonsOn(school.day).size());
    for (const QStringList& file : files)
        r.lines += static_cast<int>(file.size());
    {
        // Scoped so the EngineBench is destroyed before its folders are removed below.
        EngineBench e(engine, setting.folder, setting.postgresServer, name);
        r.engine = e.label();
        e.prepare(school, files, terminals);
        r.preparation = e.preparationSeconds();
        r.historyRows = e.historyRows();
        const Stopwatch measuring;

        // Each run starts from resetForIntake. A run counts only if the intake finished, recorded
        // every line, rejected none and showed no dialog.
        r.intake.work = timesOf(setting.runs, [&](int) {
            e.resetForIntake();
            rollgate::IntakeResult result;
            const Timing t = e.intake(result);
            if (result.end != rollgate::IntakeEnd::Finished || result.recorded != e.intakeLines() || result.rejected != 0
                || !e.dialogs().shown.isEmpty())
                throw platform::Failure(QStringLiteral("intake: %1 of %2 lines recorded, %3 rejected; %4")
                                            .arg(result.recorded).arg(e.intakeLines()).arg(result.rejected)
                                            .arg(e.dialogs().shown.join(QStringLiteral(" | "))));
            return t;
        });
        r.intake.realLimit = timesOf(setting.runs, [&](int) {
            e.resetForIntakeBaseline();
            return e.intakeRealLimit();
        });
        // Read after the baseline runs, from the rows the intake leaves written.
        r.intake.rows = static_cast<int>(e.intakeWrittenRows().rows.size());

        // Only the first run records the writes and compares the tables against the row-by-row
        // day. Its Timing is taken before that comparison, so the check's time goes into r.check
        // and r.measuring but not into the median.
        r.authentication.work = timesOf(setting.runs, [&](int run) {
            e.resetForAuthentication();
            const bool first = run == 0;
            if (first)
                e.beginMeasuringWrites();
            int completed = 0;
            const Timing t = e.authenticate(e.dayLessons(), completed);
            if (first)
                e.endMeasuringWrites();
            const QStringList& shown = e.dialogs().shown;
            // Every lesson of the day must complete, and every dialog shown must be
            // kCompletedText, one per completed lesson.
            if (completed != static_cast<int>(e.dayLessons().size()) || shown.count(kCompletedText) != completed
                || shown.size() != completed)
                throw platform::Failure(QStringLiteral("authentication: %1 of %2 lessons completed; %3")
                                            .arg(completed).arg(e.dayLessons().size())
                                            .arg(shown.join(QStringLiteral(" | "))));
            // Once per school: the larger the school, the more a batch or a set-wise update has to get right.
            if (first) {
                const Stopwatch checking;
                const QString difference = e.differenceFromRowByRow();
                r.check = checking.elapsed().wall;
                if (!difference.isEmpty())
                    throw platform::Failure(
                        QStringLiteral("authentication: tables differ from the row-by-row day: %1").arg(difference));
            }
            return t;
        });
        r.authentication.realLimit = timesOf(setting.runs, [&](int) {
            e.resetForAuthenticationBaseline();
            return e.authenticationRealLimit();
        });
        // The rows authentication wrote; the per-row figures of both its work and its real limit
        // divide by this count.
        r.authentication.rows = e.writtenRows().total();
        r.measuring = measuring.elapsed().wall;
    }
    // With VELMORA_BENCH_KEEP=1 the terminals and SQLite folders stay on disk after the run.
    if (qEnvironmentVariable("VELMORA_BENCH_KEEP") != QLatin1String("1")) {
        QDir(terminals).removeRecursively();
        if (engine == Engine::SQLite)
            QDir(setting.folder + u'/' + name + QStringLiteral("sqlite")).removeRecursively();
    }
    return r;
}

// Microseconds per row to one decimal: 0.5 s over 10,000 rows prints 50.0. A zero time or a zero
// row count prints a dash.
QString perRow(double seconds, int rows)
{
    return rows > 0 && seconds > 0 ? QStringLiteral("%1").arg(seconds * 1e6 / rows, 0, 'f', 1) : QStringLiteral("–");
}

// 0.0423 s prints "42 ms" and 1.234 s prints "1.23 s"; zero or a negative time prints a dash.
QString timeText(double seconds)
{
    if (seconds <= 0)
        return QStringLiteral("–");
    return seconds < 1 ? QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 0) : QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
}

QString ratioText(double value, double base)
{
    // value over base to one decimal, so 0.2 over 0.05 prints 4.0×. It prints a dash unless both
    // values are positive.
    return value > 0 && base > 0 ? QStringLiteral("%1×").arg(value / base, 0, 'f', 1) : QStringLiteral("–");
}

} // namespace

// Registers one benchmark per size in kSizes, named <label>/scaling/<students>. Iterations(1) runs
// measure once per benchmark. UseManualTime makes the reported time the authentication median
// passed to SetIterationTime, and the other medians go out as counters in milliseconds.
void registerScalingBenchmarks(Engine engine, const ScalingSetting& setting)
{
    const std::string label = engine == Engine::SQLite ? "SQLite" : "PostgreSQL";
    for (const int students : kSizes) {
        benchmark::RegisterBenchmark((label + "/scaling/" + std::to_string(students)).c_str(),
                                     [engine, students, setting](benchmark::State& state) {
                                         try {
                                             for (auto _ : state) {
                                                 const ScalingResult r = measure(engine, students, setting);
                                                 g_results.push_back(r);
                                                 state.SetIterationTime(r.authentication.work.median);
                                                 state.counters["intake_ms"] = r.intake.work.median * 1000;
                                                 state.counters["intake_limit_ms"] = r.intake.realLimit.median * 1000;
                                                 state.counters["auth_ms"] = r.authentication.work.median * 1000;
                                                 state.counters["auth_limit_ms"] = r.authentication.realLimit.median * 1000;
                                                 state.counters["intake_rows"] = r.intake.rows;
                                                 state.counters["auth_rows"] = r.authentication.rows;
                                             }
                                         } catch (const platform::Failure& failure) {
                                             // A failed check ends the benchmark as skipped with
                                             // its message, and nothing is added to g_results for
                                             // it.
                                             state.SkipWithError(failure.message().toStdString().c_str());
                                         }
                                     })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// The prose quotes the run count of the first result in g_results.
void printScalingSummary()
{
    if (g_results.empty())
        return;
    QStringList out;
    out << QString() << QStringLiteral("## Scaling") << QString();
    out << QStringLiteral("Schools of the main road's shape with more or fewer classes (a cohort of a hundred students "
                          "and ten subjects per hundred, a room and its reader per two cohorts), each with %1 weeks of "
                          "history before its day (the Wednesday of week %2) instead of the main road's 17, so that "
                          "writing the largest school takes less time than measuring it; the 31-day windows are full. "
                          "Times are the median of %3 runs with their spread (fastest–slowest); the real limit is the "
                          "same rows written through the engine's own client (SQLite: C API, one prepared statement, one "
                          "transaction; PostgreSQL: COPY FROM STDIN, one transaction). The authentication's tables were "
                          "checked once per school against the same day done row by row. The machine may be shared "
                          "with other work.")
               .arg(kScalingWeeksOfHistory).arg(kScalingWeeksOfHistory + 1).arg(g_results.front().runs);
    out << QString();
    out << QStringLiteral("| engine | work | students | lessons | rows written | median | spread | µs per row | real limit "
                          "µs per row | × real limit | µs per row ÷ smallest school's |");
    out << QStringLiteral("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|");
    // Writes one table row per result of the engine, in g_results order. The first such result is
    // the base of the last column, so that result reads 1.0× there. Every later result divides its
    // median cost per row by the base's cost per row.
    const auto rowsOf = [&](const QString& engine, const char* work, auto piece) {
        const ScalingResult* smallest = nullptr;
        for (const ScalingResult& r : g_results) {
            if (r.engine != engine)
                continue;
            const Piece& p = piece(r);
            if (!smallest)
                smallest = &r;
            const Piece& base = piece(*smallest);
            const double costPerRow = p.rows > 0 ? p.work.median / p.rows : 0;
            const double baseCost = base.rows > 0 ? base.work.median / base.rows : 0;
            out << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7–%8 | %9 | %10 | %11 | %12 |")
                       .arg(engine, QLatin1String(work)).arg(r.students).arg(r.lessons).arg(p.rows)
                       .arg(timeText(p.work.median), timeText(p.work.fastest), timeText(p.work.slowest),
                            perRow(p.work.median, p.rows), perRow(p.realLimit.median, p.rows),
                            ratioText(p.work.median, p.realLimit.median), ratioText(costPerRow, baseCost));
        }
    };
    // Engines in the order they first appear, each listed once.
    QStringList engines;
    for (const ScalingResult& r : g_results)
        if (!engines.contains(r.engine))
            engines << r.engine;
    for (const QString& engine : engines) {
        rowsOf(engine, "intake", [](const ScalingResult& r) -> const Piece& { return r.intake; });
        rowsOf(engine, "authentication", [](const ScalingResult& r) -> const Piece& { return r.authentication; });
    }

    out << QString() << QStringLiteral("Writing each school and measuring it (runs, the resets between them and the row-by-row check):");
    for (const ScalingResult& r : g_results)
        out << QStringLiteral("- %1, %2 students: %3 reader lines, %4 authenticated rows of history written in %5; "
                              "measured in %6, of which the row-by-row check %7")
                   .arg(r.engine).arg(r.students).arg(r.lines).arg(r.historyRows)
                   .arg(timeText(r.preparation), timeText(r.measuring), timeText(r.check));

    out << QString() << QStringLiteral("Goal: cost per row flat from the smallest school to the largest (taken as at most %1× "
                                       "the smallest school's µs per row, a margin for a shared machine):")
                            .arg(kFlatTolerance);
    for (const QString& engine : engines) {
        for (const char* work : {"intake", "authentication"}) {
            const bool intake = QLatin1String(work) == QLatin1String("intake");
            // Here the smallest and largest schools are picked by student count, not by their
            // position in g_results.
            const ScalingResult* smallest = nullptr;
            const ScalingResult* largest = nullptr;
            for (const ScalingResult& r : g_results)
                if (r.engine == engine) {
                    if (!smallest || r.students < smallest->students)
                        smallest = &r;
                    if (!largest || r.students > largest->students)
                        largest = &r;
                }
            const Piece& a = intake ? smallest->intake : smallest->authentication;
            const Piece& b = intake ? largest->intake : largest->authentication;
            // A single measured size, or a piece that wrote no rows, gives no ratio.
            if (smallest == largest || a.rows <= 0 || b.rows <= 0) {
                out << QStringLiteral("- %1 %2: one school only").arg(engine, QLatin1String(work));
                continue;
            }
            // Cost per row of the largest school over that of the smallest: 28 µs against 20 µs
            // per row gives 1.40, which is within kFlatTolerance and reads as flat.
            const double ratio = (b.work.median / b.rows) / (a.work.median / a.rows);
            out << QStringLiteral("- %1 %2, %3 students ÷ %4: %5× per row %6")
                       .arg(engine, QLatin1String(work)).arg(largest->students).arg(smallest->students)
                       .arg(ratio, 0, 'f', 2)
                       .arg(ratio <= kFlatTolerance ? QStringLiteral("flat") : QStringLiteral("NOT FLAT"));
        }
    }
    // The whole summary is written with a single printf.
    std::printf("%s\n", qPrintable(out.join(u'\n')));
    std::fflush(stdout);
}

} // namespace bench
