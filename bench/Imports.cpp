// The master-data imports at a school's full size: 10,000 students (pupilload's full and simple import) and
// 100,000 course registrations (enrolload), on SQLite and, with VELMORA_TEST_PG, on PostgreSQL. Each run
// replaces what the previous one stored, as an office re-importing its files would.
//
//   velmora_bench --benchmark_filter=imports
#include "Workloads.h"
#include "common/schema/Schema.h"
#include "enrolload/routines/RegistrationImport.h"
#include "platform/Database.h"
#include "platform/TextFile.h"
#include "pupilload/routines/StudentImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using platform::Engine;

// 10,000 students with 10 subjects each gives the 100,000 registration lines that the replace-all
// check expects exactly.
constexpr int kStudents = 10000;
constexpr int kSubjectsPerStudent = 10;
constexpr int kRegistrations = kStudents * kSubjectsPerStudent;
// The only message an import may show. Any other message, or a second one, fails the benchmark.
const QString kDone = QStringLiteral("取込みました");

// A fixed prefix followed by i padded to five digits, so i = 42 ends in 00042 and numbers sort in
// creation order.
QString studentNo(int i) { return QStringLiteral("2026%1").arg(i, 5, 10, QLatin1Char('0')); }

// The import files, written once in the system code page.
struct ImportFiles {
    QString folder;
    QString studentsFull;
    QString studentsSimple;
    QString registrations;

    // Builds all three files in memory and writes each once. The simple file has a heading and
    // quoted fields and is UTF-16LE; the other two are CP932 without headings.
    explicit ImportFiles(const QString& where) : folder(where)
    {
        QDir().mkpath(folder);
        QStringList full;
        QStringList simple{QStringLiteral("学籍番号,氏名,クラス")};
        QStringList registrationLines;
        for (int i = 0; i < kStudents; ++i) {
            const QString gno = studentNo(i);
            // One line per student with ten fields; the class cycles through 1 to 8 as i % 8 + 1.
            full << QStringLiteral("%1,山田 太郎%2,ﾔﾏﾀﾞ ﾀﾛｳ,%3組,s%2@example.jp,p%2@example.jp,q%2@example.jp,%4,F%5,D%6")
                        .arg(gno).arg(i).arg(i % 8 + 1).arg(i % 4 + 1).arg(i % 3).arg(i % 12);
            simple << QStringLiteral("\"%1\",\"山田 太郎%2\",\"%3組\"").arg(gno).arg(i).arg(i % 8 + 1);
            // Subject codes step by 7 modulo 60, so student 0 gets K000, K007, up to K056, then
            // K003. That makes ten different subjects, since s stays below 60 and 7 shares no
            // factor with 60.
            for (int s = 0; s < kSubjectsPerStudent; ++s)
                registrationLines << QStringLiteral("%1,K%2,%3").arg(gno).arg((i + s * 7) % 60, 3, 10, QLatin1Char('0')).arg((i * 7 + s) % 101);
        }
        studentsFull = folder + QStringLiteral("/students.txt");
        studentsSimple = folder + QStringLiteral("/students-simple.txt");
        registrations = folder + QStringLiteral("/registrations.csv");
        platform::writeTextFile(studentsFull, full, platform::TextEncoding::Cp932);
        platform::writeTextFile(studentsSimple, simple, platform::TextEncoding::Utf16LE);
        platform::writeTextFile(registrations, registrationLines, platform::TextEncoding::Cp932);
    }
};

// The two databases of one engine, made with the real schema routine.
class ImportEngine {
public:
    // SQLite databases are files under the folder, deleted first so every process starts empty.
    // PostgreSQL databases are dropped and created again on the server named by VELMORA_TEST_PG,
    // and the folder is not used.
    ImportEngine(Engine engine, const QString& folder) : m_engine(engine)
    {
        const QString tag = engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg");
        QString master;
        QString attendance;
        if (engine == Engine::SQLite) {
            QDir().mkpath(folder);
            QFile::remove(folder + QStringLiteral("/ZORODODDB.mdb"));
            QFile::remove(folder + QStringLiteral("/ZORODOD_D_DB.mdb"));
            master = QStringLiteral("Provider=SQLite;Data Source=%1/ZORODODDB.mdb").arg(folder);
            attendance = QStringLiteral("Provider=SQLite;Data Source=%1/ZORODOD_D_DB.mdb").arg(folder);
        } else {
            m_server = qEnvironmentVariable("VELMORA_TEST_PG");
            master = createPostgres(QStringLiteral("velmora_imports_m"));
            attendance = createPostgres(QStringLiteral("velmora_imports_a"));
        }
        // Both are opened with OpenMode::Create, then given the full schema; the master also gets
        // the installation data.
        m_context.master = platform::openDatabase(master, QStringLiteral("imports_%1_master").arg(tag), platform::OpenMode::Create);
        m_context.attendance =
            platform::openDatabase(attendance, QStringLiteral("imports_%1_attendance").arg(tag), platform::OpenMode::Create);
        common::schema::createSchema(m_context.master, common::schema::DatabaseKind::Master);
        common::schema::createSchema(m_context.attendance, common::schema::DatabaseKind::Attendance);
        common::schema::writeInstallationData(m_context.master);
        // Connection names are kept for the destructor, which closes them by name.
        m_names = {m_context.master.connectionName(), m_context.attendance.connectionName()};
    }

    ~ImportEngine()
    {
        // Handles are released before closeDatabase, so no QSqlDatabase here still holds a
        // connection when it is closed.
        m_context.master = QSqlDatabase();
        m_context.attendance = QSqlDatabase();
        for (const QString& name : m_names)
            platform::closeDatabase(name);
        // With VELMORA_BENCH_KEEP set to 1 the PostgreSQL databases stay on the server.
        if (m_engine == Engine::PostgreSQL && qEnvironmentVariable("VELMORA_BENCH_KEEP") != QLatin1String("1"))
            for (const char* name : {"velmora_imports_m", "velmora_imports_a"})
                adminSql(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QLatin1String(name)));
    }

    const common::AppContext& context() const { return m_context; }
    // Table names go into the SQL as given; callers pass only fixed names.
    void empty(const QSqlDatabase& db, const QString& table) { platform::runSql(db, QStringLiteral("DELETE FROM %1").arg(table)); }
    int rows(const QSqlDatabase& db, const QString& table)
    {
        return platform::scalarSql(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

private:
    // Each statement opens its own connection to the postgres database, because DROP DATABASE
    // cannot run while connected to its target. The connection is closed by name even after a
    // swallowed failure.
    void adminSql(const QString& statement)
    {
        const QString admin = QStringLiteral("imports_pg_admin");
        try {
            QSqlDatabase db = platform::openDatabase(m_server + QStringLiteral(";Database=postgres"), admin);
            platform::runSql(db, statement);
        } catch (const platform::Failure&) {
            // A server going away takes its databases with it.
        }
        platform::closeDatabase(admin);
    }
    QString createPostgres(const QString& name)
    {
        adminSql(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        // template0 with UTF8 and C collation gives a fresh database whose sort order does not
        // depend on the server's locale.
        adminSql(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(name));
        return m_server + QStringLiteral(";Database=") + name;
    }

    Engine m_engine;
    QString m_server;
    common::AppContext m_context;
    QStringList m_names;
};

QString benchFolder()
{
    // Uses VELMORA_BENCH_DIR, or bench-data beside the executable, and appends -imports: a folder
    // X becomes X-imports.
    return qEnvironmentVariable("VELMORA_BENCH_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data"))
           + QStringLiteral("-imports");
}

ImportFiles& files()
{
    // Built once on first use and shared by every engine and benchmark.
    static ImportFiles instance(benchFolder());
    return instance;
}

ImportEngine& engineFor(Engine engine)
{
    // One ImportEngine per engine, created on first use and kept until exit, so later benchmarks
    // see what earlier ones stored.
    static std::map<Engine, std::unique_ptr<ImportEngine>> engines;
    auto& slot = engines[engine];
    if (!slot)
        slot = std::make_unique<ImportEngine>(engine, benchFolder() + QStringLiteral("/sqlite"));
    return *slot;
}

// Runs one import per iteration, timed alone; the dialogs seam records what it says.
template <typename Prepare, typename Import, typename Check>
void measure(benchmark::State& state, Prepare prepare, Import import, Check check)
{
    // The previous seam is put back after the loop, whether the loop ends normally or through a
    // Failure caught below.
    platform::DialogSeam* previous = &platform::dialogs();
    bench::BenchDialogs dialogs;
    platform::installDialogs(&dialogs);
    try {
        double best = -1;
        for (auto _ : state) {
            // Preparation runs before the timer starts, and the messages of the last run are
            // cleared.
            prepare();
            dialogs.shown.clear();
            QElapsedTimer timer;
            timer.start();
            import();
            const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            // With manual time only import() counts, not prepare or check.
            state.SetIterationTime(seconds);
            if (best < 0 || seconds < best)
                best = seconds;
            // An import that shows a warning as well as the done text fails, with all its messages
            // joined by " | ".
            if (dialogs.shown != QStringList{kDone})
                throw platform::Failure(QStringLiteral("import said: %1").arg(dialogs.shown.join(QStringLiteral(" | "))));
            check();
        }
        // best_ms reports the fastest of the timed iterations.
        state.counters["best_ms"] = best * 1000;
    } catch (const platform::Failure& failure) {
        // Any Failure, from the import, its messages or the check, marks the benchmark as failed
        // with that text.
        state.SkipWithError(failure.message().toStdString().c_str());
    }
    platform::installDialogs(previous);
}

void registerEngine(Engine engine, const std::string& label)
{
    // Empties 学生マスター before each run, so every run inserts all 10,000 students.
    benchmark::RegisterBenchmark((label + "/imports/students_full_new").c_str(), [engine](benchmark::State& state) {
        ImportEngine& e = engineFor(engine);
        measure(
            state, [&] { e.empty(e.context().master, QStringLiteral("学生マスター")); },
            [&] { pupilload::ImportStudentsFull(e.context(), files().studentsFull); },
            [&] {
                if (e.rows(e.context().master, QStringLiteral("学生マスター")) != kStudents)
                    throw platform::Failure(QStringLiteral("students missing"));
            });
        // lines records the input size beside the timings.
        state.counters["lines"] = kStudents;
    })->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

    // No preparation, so after the first run each import meets all 10,000 students already stored.
    benchmark::RegisterBenchmark((label + "/imports/students_full_overwrite").c_str(), [engine](benchmark::State& state) {
        ImportEngine& e = engineFor(engine);
        measure(
            state, [] {}, [&] { pupilload::ImportStudentsFull(e.context(), files().studentsFull); },
            [&] {
                if (e.rows(e.context().master, QStringLiteral("学生マスター")) != kStudents)
                    throw platform::Failure(QStringLiteral("students missing"));
            });
        state.counters["lines"] = kStudents;
    })->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

    // Adds every student of the simple file to K000. The check asks for at least 10,000 K000 rows,
    // since registrations from other imports can already hold K000.
    benchmark::RegisterBenchmark((label + "/imports/students_simple_one_subject").c_str(), [engine](benchmark::State& state) {
        ImportEngine& e = engineFor(engine);
        measure(
            state, [] {},
            [&] {
                // The encoding passed matches the UTF-16LE the file was written in.
                pupilload::ImportStudentsSimple(e.context(), files().studentsSimple, QStringLiteral("K000-基礎"),
                                                platform::TextEncoding::Utf16LE);
            },
            [&] {
                if (platform::scalarSql(e.context().attendance,
                                        QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Kamoku = 'K000'")).toInt()
                    < kStudents)
                    throw platform::Failure(QStringLiteral("registrations missing"));
            });
        state.counters["lines"] = kStudents;
    })->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

    // The count must be exactly 100,000 after every run, so the import has to replace the earlier
    // rows rather than add to them.
    benchmark::RegisterBenchmark((label + "/imports/registrations_replace_all").c_str(), [engine](benchmark::State& state) {
        ImportEngine& e = engineFor(engine);
        measure(
            state, [] {}, [&] { enrolload::ImportRegistrations(e.context(), files().registrations); },
            [&] {
                if (e.rows(e.context().attendance, QStringLiteral("履修データ")) != kRegistrations)
                    throw platform::Failure(QStringLiteral("registrations missing"));
            });
        state.counters["lines"] = kRegistrations;
    })->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Registered before main() runs, beside the main road's benchmarks.
const bool kRegistered = [] {
    // Registered during static initialisation; the PostgreSQL benchmarks exist only when
    // VELMORA_TEST_PG is set.
    registerEngine(Engine::SQLite, "SQLite");
    if (!qEnvironmentVariable("VELMORA_TEST_PG").isEmpty())
        registerEngine(Engine::PostgreSQL, "PostgreSQL");
    return true;
}();

} // namespace
