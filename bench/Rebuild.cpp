/*
 * Measures a statistics rebuild on a generated school for one engine, and compares it with a bulk
 * insert of the same resulting rows and with a row-at-a-time method run on a slice and scaled up.
 * registerRebuildBenchmarks creates one RebuildBench for a whole term and two for week-18 schools
 * of two sizes, and registers benchmarks on them. Each benchmark prepares its bench lazily on its
 * first run, restores the statistics tables from backup copies before each timed iteration, and
 * keeps its fastest run in g_results. printRebuildSummary reads g_results for the prepared benches
 * and prints the per-row cost table, the whole-term comparison and the goal checks.
 * closeRebuildBenchmarks destroys the benches, which closes their connections and drops their
 * PostgreSQL databases.
 */
#include "Rebuild.h"

#include "School.h"
#include "Workloads.h"
#include "common/PeriodTimesLoader.h"
#include "common/schema/Schema.h"
#include "platform/Values.h"
#include "statsweep/routines/StatisticsRebuild.h"
#include "tests/support/RowAtATimeRebuild.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace bench {

namespace {

using platform::Engine;
using platform::runSql;

// The rebuild's cost per authenticated row as the school grows is measured on the main road's school (17
// weeks of history) at its usual size and at four times that.
constexpr int kScalingSizes[] = {kDefaultStudents, 4 * kDefaultStudents};
// Passed with the student count to buildSchool for every bench, and printed in the heading of the
// per-row cost table.
constexpr int kScalingWeeks = 17;

// The three tables a rebuild rewrites; each gets a backup copy in the attendance database, named
// by its position in this list.
const QStringList kStatisticsTables{QStringLiteral("出欠状況データ"), QStringLiteral("出欠状況科目ファイル"),
                                    QStringLiteral("科目別出欠状況データ")};
// The second table, for example, is backed up as bench_rebuild_bak_1.
QString backupOf(const QString& table) { return QStringLiteral("bench_rebuild_bak_%1").arg(kStatisticsTables.indexOf(table)); }
QString sqlName(const QString& name) { return common::schema::sqlName(name); }

// Reads a positive integer from the environment; an unset, non-numeric, zero or negative value
// gives the fallback, so "0" still yields 3 for the iteration count.
int envNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Discards progress values and yields nothing, so the measured rebuild does no event handling.
class QuietRebuildProgress : public statsweep::RebuildProgress {
public:
    void setValue(int) override {}
    void yieldToEvents() override {}
};

// Resident memory from /proc (kB). Linux lets a process reset its high-water mark, so the peak of one
// piece of work can be told from everything the benchmark built before it.
qint64 statusKb(const char* key)
{
    // Gives -1 when the file can't be read or the key is absent, which makes any difference
    // computed from it meaningless.
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<int>(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
void resetPeakMemory()
{
    // Writing "5" resets the process's peak resident size (VmHWM) to its current size; if the file
    // can't be opened, the later peak still includes everything since the process started.
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// The whole-term school on one engine: its databases, a scratch database for the engine's limit, and the
// statistics as the term's last evening left them, to reset every run from.
class RebuildBench {
public:
    // A whole term of history for the school of the usual size; up to week 18 for one of `students`.
    RebuildBench(Engine engine, const QString& folder, const QString& server, History history, int students)
        : m_engine(engine), m_folder(folder), m_server(server), m_history(history), m_students(students),
          m_tag(QStringLiteral("%1_%2_%3%4").arg(engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"))
                    .arg(QCoreApplication::applicationPid()).arg(history == History::WholeTerm ? "t" : "w").arg(students))
    {
    }

    // Releases this object's own handles before closing the named connections, so they are no
    // longer held when closed.
    ~RebuildBench()
    {
        m_scratch = QSqlDatabase();
        m_context.master = QSqlDatabase();
        m_context.attendance = QSqlDatabase();
        for (const QString& role : {QStringLiteral("master"), QStringLiteral("attendance"), QStringLiteral("scratch")})
            platform::closeDatabase(connectionName(role));
        // Setting VELMORA_BENCH_KEEP=1 leaves the PostgreSQL databases in place for inspection
        // after the run.
        if (qEnvironmentVariable("VELMORA_BENCH_KEEP") != QLatin1String("1"))
            for (const QString& name : m_postgresDatabases)
                dropPostgresDatabase(m_server, name);
    }

    QString label() const { return m_engine == Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"); }
    int students() const { return m_students; }
    bool wholeTerm() const { return m_history == History::WholeTerm; }
    // The name of one of its benchmarks: "<engine>/<work>", on a school up to week 18 with "/<students>" after it.
    std::string name(const char* work) const
    {
        // A week-18 bench of 4800 students gives "SQLite/rebuild_scaling/4800"; a whole-term bench
        // gives "PostgreSQL/rebuild_term" with no suffix.
        return label().toStdString() + "/" + work + (wholeTerm() ? std::string() : "/" + std::to_string(m_students));
    }
    bool prepared() const { return m_prepared; }
    const School& school() const { return m_school; }
    // Every rebuild and old-way run ends its window the day before the school's day.
    QDate windowEnd() const { return m_school.day.addDays(-1); }
    int historyRows() const { return m_historyRows; }
    int sliceRows() const { return m_sliceRows; }
    int sliceSubjects() const { return static_cast<int>(m_slice.size()); }
    QString version() const
    {
        const QSqlDatabase& db = m_context.attendance;
        return m_engine == Engine::SQLite
                   ? QStringLiteral("SQLite %1").arg(platform::scalarSql(db, QStringLiteral("SELECT sqlite_version()")).toString())
                   : QStringLiteral("PostgreSQL %1").arg(platform::scalarSql(db, QStringLiteral("SHOW server_version")).toString());
    }

    // Every benchmark calls this, so whichever of a bench's benchmarks runs first pays for writing
    // the school; later calls return at once.
    void prepare()
    {
        if (m_prepared)
            return;
        const Stopwatch watch;
        // The "w" and the student count go into the database names so the three benches of one
        // engine never share files or databases; the PostgreSQL names created are added to
        // m_postgresDatabases for the destructor to drop.
        const BenchDatabases databases =
            createBenchDatabases(m_engine, m_folder, QStringLiteral("rebuild%1%2-sqlite").arg(wholeTerm() ? "" : "w").arg(m_students),
                                 m_server, QStringLiteral("r%1%2").arg(wholeTerm() ? "" : "w").arg(m_students), m_postgresDatabases);
        const QString& master = databases.master;
        const QString& attendance = databases.attendance;
        const QString& scratch = databases.scratch;
        m_context.masterConnectionString = master;
        m_context.attendanceConnectionString = attendance;
        m_context.master = platform::openDatabase(master, connectionName(QStringLiteral("master")), platform::OpenMode::Create);
        m_context.attendance = platform::openDatabase(attendance, connectionName(QStringLiteral("attendance")), platform::OpenMode::Create);
        m_scratch = platform::openDatabase(scratch, connectionName(QStringLiteral("scratch")), platform::OpenMode::Create);
        common::schema::createSchema(m_context.master, common::schema::DatabaseKind::Master);
        common::schema::createSchema(m_context.attendance, common::schema::DatabaseKind::Attendance);
        common::schema::writeInstallationData(m_context.master);
        // The scratch database gets the attendance schema so the bulk insert fills the same three
        // tables.
        common::schema::createSchema(m_scratch, common::schema::DatabaseKind::Attendance);
        // Loads period times into the context before the school is built, because buildSchool
        // reads m_context.periods.
        common::LoadPeriodTimes(m_context);

        m_school = buildSchool(m_context.periods, m_history, {m_students, kScalingWeeks});
        writeSchool(m_school, m_context, m_folder);
        // Snapshots the statistics just after the school is written; resetStatistics copies them
        // back before every run.
        for (const QString& table : kStatisticsTables)
            runSql(m_context.attendance, QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2").arg(backupOf(table), sqlName(table)));
        // The count of authenticated rows is the divisor for the per-row cost and the numerator of
        // the old way's scale.
        m_historyRows = platform::scalarSql(m_context.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")).toInt();

        // The slice is the first cohorts × 10 subjects, 10 by default, or fewer when the school
        // has fewer subjects.
        const int cohorts = envNumber("VELMORA_BENCH_OLD_WAY_COHORTS", 1);
        for (int s = 0; s < static_cast<int>(m_school.subjects.size()) && s < cohorts * 10; ++s)
            m_slice << m_school.subjects[s].code;
        QVariantList codes(m_slice.begin(), m_slice.end());
        // One placeholder per subject code, so three codes give "IN (?,?,?)" bound to those codes.
        m_sliceRows = platform::scalarSql(m_context.attendance,
                                          QStringLiteral("SELECT COUNT(*) FROM 出席認証データ WHERE Skamoku IN (%1)")
                                              .arg(QStringList(m_slice.size(), QStringLiteral("?")).join(u',')),
                                          codes).toInt();
        // With no tables named, PostgreSQL vacuums and analyzes the whole database once after the
        // school is written.
        tidy(m_context.attendance, {});
        m_prepared = true;
        std::printf("# %s: %s school of %d students written in %.1f s (%d authenticated rows)\n", qPrintable(label()),
                    wholeTerm() ? "whole-term" : "week-18", m_students, watch.elapsed().wall, m_historyRows);
        std::fflush(stdout);
    }

    // The statistics as the term's last evening left them.
    void resetStatistics()
    {
        {
            // Emptying and refilling all three tables commits as one transaction; tidy comes after
            // it because PostgreSQL can't run VACUUM inside a transaction.
            platform::SqlTransaction transaction(m_context.attendance);
            for (const QString& table : kStatisticsTables) {
                runSql(m_context.attendance, QStringLiteral("DELETE FROM %1").arg(sqlName(table)));
                runSql(m_context.attendance, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(sqlName(table), backupOf(table)));
            }
            transaction.commit();
        }
        tidy(m_context.attendance, kStatisticsTables);
    }

    Timing rebuild(qint64& peakGrowthKb)
    {
        QuietRebuildProgress progress;
        // Resetting the peak before reading the current size makes VmHWM minus before the growth
        // during this rebuild only; 400000 kB before and a 650000 kB peak give 250000 kB.
        resetPeakMemory();
        const qint64 before = statusKb("VmRSS:");
        const Stopwatch watch;
        const statsweep::RebuildOutcome outcome = statsweep::RebuildStatistics(m_context, windowEnd(), progress);
        const Timing timing = watch.elapsed();
        peakGrowthKb = statusKb("VmHWM:") - before;
        // Thrown after the measurement; guarded turns it into a skipped benchmark with this
        // message.
        if (!outcome.completed)
            throw platform::Failure(QStringLiteral("the rebuild stopped: %1").arg(outcome.message));
        return timing;
    }

    // Every row of the three tables after a rebuild: the rebuild rewrites them all.
    const std::vector<TableRows>& writtenRows()
    {
        // Computed once and cached; the rebuild it runs starts from the restored statistics, so
        // these are the rows a rebuild from the last evening writes, and both baseline and
        // writtenRowCount use them.
        if (m_written.empty()) {
            resetStatistics();
            qint64 peak = 0;
            rebuild(peak);
            for (const QString& table : kStatisticsTables) {
                QSqlQuery query = runSql(m_context.attendance, QStringLiteral("SELECT * FROM %1").arg(sqlName(table)));
                TableRows rows{table, {}, {}};
                const QSqlRecord record = query.record();
                for (int i = 0; i < record.count(); ++i)
                    rows.columns << record.fieldName(i);
                while (query.next()) {
                    QVariantList values;
                    for (int i = 0; i < record.count(); ++i)
                        values << query.value(i);
                    rows.rows.push_back(std::move(values));
                }
                m_written.push_back(std::move(rows));
            }
        }
        return m_written;
    }
    int writtenRowCount()
    {
        int n = 0;
        for (const TableRows& table : writtenRows())
            n += static_cast<int>(table.rows.size());
        return n;
    }

    // Empties the scratch tables so each bulk insert starts from empty tables.
    void resetBaseline()
    {
        for (const QString& table : kStatisticsTables)
            runSql(m_scratch, QStringLiteral("DELETE FROM %1").arg(sqlName(table)));
        tidy(m_scratch, kStatisticsTables);
    }

    Timing baseline()
    {
        // Fetched before the stopwatch starts, so even a first call, which runs a whole rebuild,
        // falls outside the measured time.
        const std::vector<TableRows>& written = writtenRows();
        const Stopwatch watch;
        insertThroughQt(m_scratch, written);
        return watch.elapsed();
    }

    // Step 1 for the whole school, steps 2 to 7 for the slice; wholeSchool is the estimate for all of it.
    Timing oldWay(Timing& wholeSchool)
    {
        const Stopwatch resetWatch;
        // Step 1 covers the whole school and is timed on its own, because only the slice's steps
        // get scaled.
        rowatatime::rowAtATimeReset(m_context.attendance, windowEnd());
        const Timing reset = resetWatch.elapsed();
        const Stopwatch watch;
        const rowatatime::RowAtATimeOutcome outcome = rowatatime::rowAtATimeSteps(m_context.attendance, windowEnd(), m_slice);
        const Timing slice = watch.elapsed();
        if (!outcome.completed)
            throw platform::Failure(QStringLiteral("the old way stopped: %1").arg(outcome.message));
        // With 100000 authenticated rows and 5000 in the slice the scale is 20, so a 2 s reset and
        // a 3 s slice estimate 2 + 3 × 20 = 62 s for the school.
        const double scale = static_cast<double>(m_historyRows) / m_sliceRows;
        wholeSchool = {reset.wall + slice.wall * scale, reset.cpu + slice.cpu * scale};
        // Returns the slice's own time; the caller records the whole-school estimate as the
        // benchmark's time.
        return slice;
    }

private:
    // The tag holds the engine, the process id, t or w and the student count, so connection names
    // are unique per bench and per process, e.g. rebuild_sqlite_1234_w4800_master.
    QString connectionName(const QString& role) const { return QStringLiteral("rebuild_%1_%2").arg(m_tag, role); }

    // Between runs: SQLite folds its WAL back into the file; PostgreSQL clears dead rows and refreshes the
    // planner's statistics, as autovacuum would have done overnight.
    void tidy(const QSqlDatabase& db, const QStringList& tables)
    {
        // A truncating checkpoint writes the WAL back into the database file and empties the WAL.
        if (m_engine == Engine::SQLite) {
            runSql(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            return;
        }
        QStringList names;
        for (const QString& table : tables)
            names << sqlName(table);
        runSql(db, QStringLiteral("VACUUM ANALYZE %1").arg(names.join(QStringLiteral(", "))));
    }

    Engine m_engine;
    QString m_folder;
    QString m_server;
    History m_history = History::WholeTerm;
    int m_students = kDefaultStudents;
    QString m_tag;
    common::AppContext m_context;
    QSqlDatabase m_scratch;
    QStringList m_postgresDatabases;
    bool m_prepared = false;
    School m_school;
    int m_historyRows = 0;
    QStringList m_slice;
    int m_sliceRows = 0;
    std::vector<TableRows> m_written;
};

// The fastest run of each piece (on a shared machine the least disturbed one) and what it counted.
struct Result {
    double best = -1;
    double cpu = 0;
    std::map<std::string, double> numbers;
};

// Owns the benches whose raw pointers the registered lambdas capture; they stay valid until
// closeRebuildBenchmarks clears this.
std::vector<std::unique_ptr<RebuildBench>> g_benches;
std::map<std::string, Result> g_results;

// Reports the manually timed wall time for the iteration, and updates the counters only on a new
// best, so they show the fastest run.
void record(benchmark::State& state, const std::string& name, const Timing& timing)
{
    state.SetIterationTime(timing.wall);
    Result& result = g_results[name];
    if (result.best < 0 || timing.wall < result.best) {
        result.best = timing.wall;
        result.cpu = timing.cpu;
        state.counters["best_ms"] = timing.wall * 1000;
        state.counters["cpu_ms"] = timing.cpu * 1000;
    }
}

// Turns a Failure or any std::exception into a skipped benchmark with its message, so the other
// benchmarks still run.
template <typename Body>
void guarded(benchmark::State& state, Body body)
{
    try {
        body();
    } catch (const platform::Failure& failure) {
        state.SkipWithError(failure.message().toStdString().c_str());
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// Null when the benchmark never ran or recorded no run, which the tables show as a dash.
const Result* resultOf(const RebuildBench& bench, const char* work)
{
    const auto found = g_results.find(bench.name(work));
    return found == g_results.end() || found->second.best < 0 ? nullptr : &found->second;
}
double secondsOf(const RebuildBench& bench, const char* work)
{
    const Result* result = resultOf(bench, work);
    return result ? result->best : 0;
}

// 0.25 s prints as "250 ms" and 1.234 s as "1.23 s"; zero or negative, the value for a missing
// result, prints a dash.
QString timeText(double seconds)
{
    if (seconds <= 0)
        return QStringLiteral("–");
    return seconds < 1 ? QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 0) : QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
}
// 6.0 over 2.0 gives "3.0×"; a missing value or base gives a dash.
QString ratioText(double value, double base)
{
    if (value <= 0 || base <= 0)
        return QStringLiteral("–");
    return QStringLiteral("%1×").arg(value / base, 0, 'f', 1);
}
QString cpuModel()
{
    // Takes the text after the colon of the first "model name" line; without that file or line it
    // is "unknown".
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    return QStringLiteral("unknown");
}

// The rebuild's cost per authenticated row (wall and this program's CPU) at each size that ran.
void printPerRowCost(const std::vector<const RebuildBench*>& benches)
{
    // Only benches with a rebuild_scaling result appear, so the whole-term bench, which has only
    // rebuild_term, never does.
    QStringList out;
    for (const RebuildBench* bench : benches) {
        const Result* rebuild = resultOf(*bench, "rebuild_scaling");
        if (!rebuild || bench->historyRows() <= 0)
            continue;
        const double rows = bench->historyRows();
        // A best of 2 s over 100000 rows gives 2 × 1e6 / 100000 = 20.00 µs per row.
        out << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |")
                   .arg(bench->label()).arg(bench->students()).arg(bench->historyRows())
                   .arg(timeText(rebuild->best))
                   .arg(rebuild->best * 1e6 / rows, 0, 'f', 2)
                   .arg(rebuild->cpu * 1e6 / rows, 0, 'f', 2);
    }
    if (out.isEmpty())
        return;
    // Prepended in reverse, so the lines end up in the order blank line, heading, blank line,
    // column titles, rule, rows.
    out.prepend(QStringLiteral("|---|---:|---:|---:|---:|---:|"));
    out.prepend(QStringLiteral("| engine | students | authenticated rows | rebuild | µs per row (wall) | µs per row (own CPU) |"));
    out.prepend(QString());
    out.prepend(QStringLiteral("## Statistics rebuild: cost per authenticated row as the school grows (%1 weeks of "
                               "history, the fastest of the runs)").arg(kScalingWeeks));
    out.prepend(QString());
    std::printf("%s\n", qPrintable(out.join(u'\n')));
    std::fflush(stdout);
}

// Runs body once per iteration, each on the statistics as the term's last evening left them.
template <typename Body>
void eachRunFromLastEvening(benchmark::State& state, RebuildBench& bench, Body body)
{
    // Preparation runs inside guarded so its failure skips the benchmark; with manual time the
    // reported time is only what record passes to SetIterationTime, so the reset never counts.
    guarded(state, [&] {
        bench.prepare();
        for (auto _ : state) {
            state.PauseTiming();
            bench.resetStatistics();
            state.ResumeTiming();
            body();
        }
    });
}

} // namespace

void registerRebuildBenchmarks(Engine engine, const QString& folder, const QString& postgresServer)
{
    // Three timed runs by default; the old way always runs once.
    const int iterations = envNumber("VELMORA_BENCH_ITERATIONS", 3);
    std::vector<RebuildBench*> benches;
    // One whole-term bench at the usual size, then one week-18 bench for each scaling size,
    // registered in that order.
    g_benches.push_back(std::make_unique<RebuildBench>(engine, folder, postgresServer, History::WholeTerm, kDefaultStudents));
    benches.push_back(g_benches.back().get());
    for (const int students : kScalingSizes) {
        g_benches.push_back(std::make_unique<RebuildBench>(engine, folder, postgresServer, History::UpToWeek18, students));
        benches.push_back(g_benches.back().get());
    }
    for (RebuildBench* bench : benches) {
        // The whole-term bench measures rebuild_term; the week-18 benches measure rebuild_scaling.
        const std::string term = bench->name(bench->wholeTerm() ? "rebuild_term" : "rebuild_scaling");
        benchmark::RegisterBenchmark(term.c_str(), [bench, term](benchmark::State& state) {
            eachRunFromLastEvening(state, *bench, [&] {
                qint64 peakKb = 0;
                record(state, term, bench->rebuild(peakKb));
                // The peak kept is the largest over all runs, not the one from the fastest run.
                double& peak = g_results[term].numbers["peak_kb"];
                peak = std::max(peak, static_cast<double>(peakKb));
                state.counters["peak_growth_mb"] = peak / 1024;
            });
            state.counters["history_rows"] = bench->historyRows();
        })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);
        // The engine limit and the old way run only on the whole-term school.
        if (!bench->wholeTerm())
            continue;
        benchmark::RegisterBenchmark((bench->name("rebuild_engine_limit")).c_str(), [bench](benchmark::State& state) {
            guarded(state, [&] {
                bench->prepare();
                // Counting first makes the rebuild behind writtenRows run before any iteration,
                // outside the loop.
                const int rows = bench->writtenRowCount();
                for (auto _ : state) {
                    state.PauseTiming();
                    bench->resetBaseline();
                    state.ResumeTiming();
                    record(state, bench->name("rebuild_engine_limit"), bench->baseline());
                }
                state.counters["rows"] = rows;
                g_results[bench->name("rebuild_engine_limit")].numbers["rows"] = rows;
            });
        })->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);

        benchmark::RegisterBenchmark((bench->name("rebuild_old_way")).c_str(), [bench](benchmark::State& state) {
            eachRunFromLastEvening(state, *bench, [&] {
                Timing whole;
                const Timing slice = bench->oldWay(whole);
                record(state, bench->name("rebuild_old_way"), whole);
                Result& result = g_results[bench->name("rebuild_old_way")];
                result.numbers["slice_s"] = slice.wall;
                // Stored so the summary could report how far the slice was scaled.
                result.numbers["scale"] = static_cast<double>(bench->historyRows()) / bench->sliceRows();
                state.counters["slice_ms"] = slice.wall * 1000;
                state.counters["slice_rows"] = bench->sliceRows();
            });
        })->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
}

// Reads g_results, so it must run before closeRebuildBenchmarks destroys the benches.
void printRebuildSummary()
{
    std::vector<const RebuildBench*> benches;
    std::vector<const RebuildBench*> allSizes;
    // Benches a filter left out were never prepared and are skipped; the per-row table uses every
    // size, the comparison only whole-term benches.
    for (const auto& bench : g_benches)
        if (bench->prepared()) {
            allSizes.push_back(bench.get());
            if (bench->wholeTerm())
                benches.push_back(bench.get());
        }
    printPerRowCost(allSizes);
    if (benches.empty())
        return;
    // The school line describes the first whole-term bench, the one registered first.
    const RebuildBench& first = *benches.front();
    const School& school = first.school();

    QStringList out;
    out << QString() << QStringLiteral("## Statistics rebuild on a whole term") << QString();
    QStringList versions;
    for (const RebuildBench* bench : benches)
        versions << bench->version();
    out << QStringLiteral("Machine: %1 CPUs, %2; %3.").arg(QThread::idealThreadCount()).arg(cpuModel(), versions.join(QStringLiteral(", ")));
    out << QStringLiteral("School: %1 students, %2 subjects each once a week for 35 weeks from %3: %4 authenticated rows; "
                          "window of the 31 days ending %5. Times are the fastest of the runs; the old way is one run of "
                          "step 1 for the school and steps 2-7 for %6 subjects (%7 rows), scaled by %8.")
               .arg(school.students.size()).arg(school.subjects.size())
               .arg(school.termStart.toString(Qt::ISODate)).arg(first.historyRows())
               .arg(first.windowEnd().toString(Qt::ISODate)).arg(first.sliceSubjects()).arg(first.sliceRows())
               .arg(static_cast<double>(first.historyRows()) / std::max(1, first.sliceRows()), 0, 'f', 1);
    out << QString();

    QString header = QStringLiteral("| work |");
    QString rule = QStringLiteral("|---|");
    for (const RebuildBench* bench : benches) {
        header += QStringLiteral(" %1 | × limit |").arg(bench->label());
        rule += QStringLiteral("---:|---:|");
    }
    if (benches.size() > 1) {
        header += QStringLiteral(" PostgreSQL ÷ SQLite |");
        rule += QStringLiteral("---:|");
    }
    out << header << rule;
    double writtenRows = 0;
    // Takes the row count from the last bench that has an engine-limit result.
    for (const RebuildBench* bench : benches)
        if (const Result* limit = resultOf(*bench, "rebuild_engine_limit"))
            writtenRows = limit->numbers.at("rows");
    // One column pair per bench: its time and its ratio to its own engine limit; with two benches,
    // a last column divides the second by the first in registration order.
    const auto row = [&](const QString& title, const char* work) {
        QString line = QStringLiteral("| %1 |").arg(title);
        for (const RebuildBench* bench : benches)
            line += QStringLiteral(" %1 | %2 |").arg(timeText(secondsOf(*bench, work)),
                                                    ratioText(secondsOf(*bench, work), secondsOf(*bench, "rebuild_engine_limit")));
        if (benches.size() > 1)
            line += QStringLiteral(" %1 |").arg(ratioText(secondsOf(*benches[1], work), secondsOf(*benches[0], work)));
        out << line;
    };
    row(QStringLiteral("(a) RebuildStatistics, one transaction"), "rebuild_term");
    row(QStringLiteral("(b) engine limit: bulk insert of the %1 rows it leaves").arg(writtenRows, 0, 'f', 0), "rebuild_engine_limit");
    row(QStringLiteral("(c) old way, row at a time, no transaction (scaled)"), "rebuild_old_way");

    out << QString();
    for (const RebuildBench* bench : benches) {
        const Result* rebuild = resultOf(*bench, "rebuild_term");
        if (!rebuild)
            continue;
        // 1.5 s of CPU over a best of 2.0 s prints 75 %.
        out << QStringLiteral("- %1: own CPU %2 % of the rebuild's wall time; peak memory growth during a rebuild %3 MB")
                   .arg(bench->label())
                   .arg(100 * rebuild->cpu / rebuild->best, 0, 'f', 0)
                   .arg(rebuild->numbers.count("peak_kb") ? rebuild->numbers.at("peak_kb") / 1024 : 0, 0, 'f', 1);
    }

    out << QString() << QStringLiteral("Goals:");
    // A ratio of 0 stands for a missing measurement and prints "not measured" instead of a
    // verdict.
    const auto goal = [&](const QString& what, double ratio, double limit, bool atMost) {
        if (ratio <= 0) {
            out << QStringLiteral("- %1: not measured").arg(what);
            return;
        }
        const bool met = atMost ? ratio <= limit : ratio >= limit;
        out << QStringLiteral("- %1: %2× (goal %3 %4×) %5")
                   .arg(what).arg(ratio, 0, 'f', 1).arg(atMost ? QStringLiteral("≤") : QStringLiteral("≥")).arg(limit)
                   .arg(met ? QStringLiteral("met") : QStringLiteral("MISSED"));
    };
    const auto ratio = [](double value, double base) { return value > 0 && base > 0 ? value / base : 0.0; };
    // A rebuild must take at most 3 times its bulk insert, and the old way at least 50 times the
    // rebuild.
    for (const RebuildBench* bench : benches) {
        goal(QStringLiteral("%1 rebuild ÷ bulk insert").arg(bench->label()),
             ratio(secondsOf(*bench, "rebuild_term"), secondsOf(*bench, "rebuild_engine_limit")), 3, true);
        goal(QStringLiteral("%1 old way ÷ rebuild").arg(bench->label()),
             ratio(secondsOf(*bench, "rebuild_old_way"), secondsOf(*bench, "rebuild_term")), 50, false);
    }
    // Compares the second bench's rebuild with the first's, in registration order, against a limit
    // of 5.
    if (benches.size() > 1)
        goal(QStringLiteral("PostgreSQL ÷ SQLite, rebuild"),
             ratio(secondsOf(*benches[1], "rebuild_term"), secondsOf(*benches[0], "rebuild_term")), 5, true);
    std::printf("%s\n", qPrintable(out.join(u'\n')));
    std::fflush(stdout);
}

// Destroying the benches closes their connections and drops their PostgreSQL databases; g_results
// is left as it is.
void closeRebuildBenchmarks() { g_benches.clear(); }

} // namespace bench
