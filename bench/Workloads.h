#pragma once
#include "School.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "rollgate/routines/LessonAuthentication.h"
#include "rollgate/routines/ReaderIntake.h"
#include "rollgate/routines/RollgateState.h"
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace bench {

class NativeWriter;
struct EncodedUnit;

// What every authenticated lesson shows, and nothing else.
inline const QString kCompletedText = QStringLiteral("認証完了");

// Answers every question with Yes and keeps every text shown, so that a run can be checked afterwards.
class BenchDialogs : public platform::DialogSeam {
public:
    QStringList shown;
    void message(const QString& text, const QString&) override { shown << text; }
    platform::Answer askYesNo(const QString& text, const QString&, platform::DefaultButton) override
    {
        shown << text;
        return platform::Answer::Yes;
    }
    platform::Answer askYesNoCancel(const QString& text, const QString&, platform::DefaultButton) override
    {
        shown << text;
        return platform::Answer::Yes;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// Wall time of a measured piece, the CPU time this program spent in it (the rest is waiting: on the disk,
// or on the PostgreSQL server and the network), and the CPU time the server's processes spent serving it
// (a PostgreSQL server on this machine; nothing for SQLite, whose work is this program's).
struct Timing {
    double wall = 0;
    double cpu = 0;
    double serverCpu = 0;
};

// Measures from its construction on; serverProcesses: the PostgreSQL server processes (backends) the work
// runs on, when the server is on this machine.
class Stopwatch {
public:
    explicit Stopwatch(std::vector<int> serverProcesses = {});
    Timing elapsed() const;

private:
    QElapsedTimer m_wall;
    double m_cpu;
    std::vector<int> m_servers;
    double m_serverCpu;
};

// A fresh PostgreSQL database with the byte-wise "C" collation the suite relies on; gives its connection
// string. The drop leaves nothing behind and never throws.
QString createPostgresDatabase(const QString& server, const QString& name);
void dropPostgresDatabase(const QString& server, const QString& name);

// The three databases a benchmark works on: master, attendance and a scratch one for the engine's limit.
// SQLite files go into folder/subfolder (emptied first); PostgreSQL databases are named with the process id
// and the prefix, and their names are added to `created` for dropping at the end.
struct BenchDatabases {
    QString master;
    QString attendance;
    QString scratch;
};
BenchDatabases createBenchDatabases(platform::Engine engine, const QString& folder, const QString& subfolder,
                                    const QString& server, const QString& prefix, QStringList& created);

// Rows of one table as written by a piece of work (their after-images), for the engine-limit baseline.
struct TableRows {
    QString table;
    QStringList columns;
    std::vector<QVariantList> rows;
};

// The Qt limit: every row in one transaction, one prepared statement per table, through Qt's driver.
void insertThroughQt(const QSqlDatabase& db, const std::vector<TableRows>& tables);

struct WrittenRows {
    std::vector<TableRows> tables;
    int deleted = 0; // raw rows the work deleted (not part of the baseline)
    int total() const
    {
        int n = 0;
        for (const TableRows& t : tables)
            n += static_cast<int>(t.rows.size());
        return n;
    }
};

// The school on one engine: its two databases, a scratch database for the baselines, and the backups the
// runs are reset from.
class EngineBench {
public:
    struct Snapshot;

    // name keeps the databases and connections of one school apart from another's on the same engine (the
    // main road's school has none).
    EngineBench(platform::Engine engine, const QString& folder, const QString& postgresServer, const QString& name = {});
    ~EngineBench();

    platform::Engine engine() const { return m_engine; }
    QString label() const;
    QString versionText() const;
    common::AppContext& context() { return m_state.context; }
    double preparationSeconds() const { return m_preparationSeconds; }
    int historyRows() const { return m_historyRows; }

    // Creates the databases and writes the school; done once, on first use.
    void prepare(const School& school, const std::vector<QStringList>& files, const QString& terminalsFolder);
    bool prepared() const { return m_prepared; }

    // Every measured call returns the time of the measured work alone.

    // ---- Reader intake ----
    // Empty raw table, the day's files back in the terminals' folders.
    void resetForIntake();
    Timing intake(rollgate::IntakeResult& result);
    // The old way over the first room's file: RecordTouch for one line after the other with no
    // transaction around them, so that every statement is committed on its own.
    Timing intakeOldWay(int& lines);
    // The engine's limits for the raw rows the intake writes (not the lines it reads), into the empty raw
    // table of the scratch database in one transaction: through Qt with one prepared statement, and the
    // real limit below Qt (NativeWriter).
    void resetForIntakeBaseline();
    Timing intakeBaseline();
    Timing intakeRealLimit();
    const TableRows& intakeWrittenRows();
    int intakeLines() const { return static_cast<int>(m_baselineRawRows.size()); }
    int rawRowsAfterIntake() const { return m_rawRowsAfterIntake; }

    // ---- Lesson authentication ----
    // The raw rows of the day as the intake left them; statistics and authenticated rows as of last night.
    void resetForAuthentication();
    const std::vector<rollgate::LessonKey>& dayLessons() const { return m_lessons; }
    Timing authenticate(const std::vector<rollgate::LessonKey>& lessons, int& completed);
    // The old way: the same statements without transactions (see OldWay.h).
    Timing authenticateOldWay(const std::vector<rollgate::LessonKey>& lessons);
    // What authenticating the whole day writes: measured around a run between these two calls, or by a
    // run of its own when asked for before one happened.
    void beginMeasuringWrites();
    void endMeasuringWrites();
    bool hasWrittenRows() const { return m_written.has_value(); }
    const WrittenRows& writtenRows();
    // The engine's limit: the rows the day's authentication writes, inserted into empty tables of a
    // scratch database with one prepared statement per table in one transaction.
    void resetForAuthenticationBaseline();
    Timing authenticationBaseline();
    Timing authenticationRealLimit();
    // The fair limit: the same final tables reached lesson by lesson as the authentication reaches them, one
    // unit of work per lesson (and database), by the cheapest statements of the engine's own client: new
    // rows by prepared insert / COPY, changed and deleted rows by one statement a table (NativeWriter).
    // What each lesson changes is recorded once, by authenticating the day lesson by lesson, and encoded
    // before the clock; the reset is the authentication's.
    Timing authenticationFairLimit();

    // The tables the day's authentication leaves (the day's authenticated rows, the raw rows left, the
    // statistics), compared with the same day authenticated lesson by lesson with the row-by-row statistics
    // update (OldWay.h), computed once. Empty when equal, else what differs.
    QString differenceFromRowByRow();

    BenchDialogs& dialogs() { return m_dialogs; }

private:
    void tidy(const QStringList& tables);
    void listen();
    void ensureRawBackup();
    void restore(const QString& table, const QString& backup);
    std::vector<QStringList> dayTables();
    NativeWriter& native();
    std::vector<int> serverProcesses(const std::vector<QSqlDatabase>& connections) const;
    void recordFairLimit();

    platform::Engine m_engine;
    QString m_folder;
    QString m_server;
    QString m_name;
    QString m_tag;
    rollgate::RollgateState m_state;
    QSqlDatabase m_scratch;
    QStringList m_postgresDatabases;
    BenchDialogs m_dialogs;
    bool m_prepared = false;
    double m_preparationSeconds = 0;
    int m_historyRows = 0;
    int m_rawRowsAfterIntake = 0;
    const School* m_school = nullptr;
    QString m_terminalsFolder;
    std::vector<QStringList> m_files;
    std::vector<QVariantList> m_baselineRawRows;
    std::vector<rollgate::LessonKey> m_lessons;
    bool m_rawBackedUp = false;
    std::optional<WrittenRows> m_written;
    std::unique_ptr<Snapshot> m_before;
    std::optional<TableRows> m_intakeRows;
    std::optional<std::vector<QStringList>> m_rowByRowTables;
    QString m_scratchConnection;
    std::unique_ptr<NativeWriter> m_native;
    std::unique_ptr<EncodedUnit> m_intakeEncoded;
    std::unique_ptr<EncodedUnit> m_authenticationEncoded;
    struct FairLimit;
    std::unique_ptr<FairLimit> m_fair;
};

} // namespace bench
