// Two staff PCs on one database: units of work that read stored rows to decide what to write, run at the same
// moment, must leave the tables they leave run one after the other; one that cannot get its turn says so.
#include "SchoolDay.h"
#include "TableDump.h"
#include "TestChild.h"
#include "UnitsOfWork.h"
#include "common/schema/Schema.h"
#include "platform/TextFile.h"
#include <QDir>
#include <QFile>

namespace {

constexpr int kRounds = 4;
const QString kBusy = QStringLiteral("データベースがほかのプログラムで使用中のため、書き込めませんでした。");

// The clerk's sign that a unit of work waits: here it lets the other PC's unit go on, once shown.
class LetGoWhenShown : public platform::TurnWait {
public:
    explicit LetGoWhenShown(QProcess& holder) : m_holder(holder), m_before(platform::turnWait())
    {
        platform::setTurnWait(this);
    }
    ~LetGoWhenShown() override { platform::setTurnWait(m_before); }
    void waiting(int waitedMilliseconds) override
    {
        if (waitedWhenShown < 0) {
            waitedWhenShown = waitedMilliseconds;
            m_holder.write("on\non\n");
            m_holder.waitForBytesWritten(10000);
        }
    }
    void waitOver() override { over = true; }

    int waitedWhenShown = -1;
    bool over = false;

private:
    QProcess& m_holder;
    platform::TurnWait* m_before;
};

} // namespace

class TakingTurns : public SchoolDay {
protected:
    // Another PC's statistics rebuild, held once it has its turn on the attendance database.
    void holdARebuild(QProcess& pc)
    {
        jobs::startChild(pc, ctx, kTodayEvening, {jobs::rebuild(kTodayEvening.date())},
                         QStringLiteral("unit-of-work-begun=pause"));
        ASSERT_TRUE(waitForChildLine(pc, "ready"));
        pc.write("go\n");
        ASSERT_TRUE(waitForChildLine(pc, "paused unit-of-work-begun"));
    }
    void letGo(QProcess& pc)
    {
        pc.write("on\non\n");
        ASSERT_TRUE(pc.waitForFinished(60000));
        EXPECT_EQ(pc.exitCode(), 0) << pc.readAllStandardOutput().toStdString();
    }

    // A reader's touch file (CP932, CRLF) for every card at one time of Tuesday, written at path.
    void writeReaderFile(const QString& path, const QString& time)
    {
        QStringList lines;
        for (const QString& card : cards(0, 40))
            lines << QStringLiteral("20260616%1,%2,KA,U%2").arg(time, card);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(*platform::encodeCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
};

TEST_P(TakingTurns, TwoPcsAuthenticatingTheLessonsOfOneDayAtOnceLeaveTheTablesOfOneAfterTheOther)
{
    // Each PC begins with a first lesson of the day, which moves the day windows on; the lessons share
    // every student, whose summary rows each one updates.
    const auto lay = [this] {
        layTheSchool();
        addLesson(kToday, 1, QStringLiteral("KA"), cards(0, 20));
        addLesson(kToday, 1, QStringLiteral("KB"), cards(20, 20));
        addLesson(kToday, 2, QStringLiteral("KC"), cards(0, 20));
        addLesson(kToday, 2, QStringLiteral("KD"), cards(20, 20));
    };
    expectOneAfterTheOther(lay,
                           {jobs::authenticate(kToday, 1, QStringLiteral("KA")),
                            jobs::authenticate(kToday, 2, QStringLiteral("KC"))},
                           {jobs::authenticate(kToday, 1, QStringLiteral("KB")),
                            jobs::authenticate(kToday, 2, QStringLiteral("KD"))},
                           kRounds);
}

TEST_P(TakingTurns, TwoIntakesOfDifferentReaderFilesOnTheSameLessonsAtOnceLeaveTheTablesOfOneAfterTheOther)
{
    // Every card is late in one file and leaves early in the other: both intakes change the same rows.
    const QString lateFile = folder.filePath(QStringLiteral("late/出席データ.txt"));
    const QString leavingFile = folder.filePath(QStringLiteral("leaving/出席データ.txt"));
    const QString terminals = folder.filePath(QStringLiteral("terminals"));
    const auto lay = [&] {
        layTheSchool();
        writeReaderFile(lateFile, QStringLiteral("085200"));
        writeReaderFile(leavingFile, QStringLiteral("093000"));
        writeReaderFile(terminals + QStringLiteral("/room1/出席データ.txt"), QStringLiteral("085200"));
    };
    const QString leaving = jobs::chosenImport(leavingFile, QStringLiteral("KA"), 1);
    expectOneAfterTheOther(lay, {jobs::chosenImport(lateFile, QStringLiteral("KA"), 1)}, {leaving}, kRounds);
    expectOneAfterTheOther(lay, {jobs::readerIntake(terminals)}, {leaving}, kRounds / 2);
}

TEST_P(TakingTurns, ACorrectionDuringAnAuthenticationOfTheSameSubjectLeavesTheTablesOfOneAfterTheOther)
{
    // Tuesday's first lesson of KA is authenticated while Monday's KA lesson is corrected, student after
    // student, each correction a unit of work of its own.
    const auto lay = [this] {
        layTheSchool();
        addLesson(kToday, 1, QStringLiteral("KA"), cards(0, 40));
    };
    QStringList corrections;
    for (int i = 0; i < 40; ++i)
        if (i % 4 != 3) // every fourth was absent and has no row
            corrections << jobs::correct(kYesterday, 1, QStringLiteral("KA"), cards(i, 1).first(), i % 5);
    expectOneAfterTheOther(lay, {jobs::authenticate(kToday, 1, QStringLiteral("KA"))}, corrections, kRounds);
}

TEST_P(TakingTurns, AnAuthenticationStartedDuringARebuildWaitsForItAndLeavesTheTablesOfOneAfterTheOther)
{
    // The rebuild of a large school outlasts a statement's busy time-out (shortened here): the
    // authentication waits past it, shows that it waits, and goes on once the rebuild has committed.
    const auto lay = [this] {
        layTheSchool();
        addLesson(kToday, 1, QStringLiteral("KA"), cards(0, 40));
    };
    const QString rebuild = jobs::rebuild(kTodayEvening.date());
    const QString authentication = jobs::authenticate(kToday, 1, QStringLiteral("KA"));
    lay();
    runHere({rebuild, authentication});
    const QStringList oneAfterTheOther = dumpTables(ctx);

    lay();
    QProcess pc;
    holdARebuild(pc);
    ASSERT_FALSE(HasFatalFailure());
    for (const QSqlDatabase& db : {ctx.master, ctx.attendance}) {
        platform::setBusyTimeout(db, 200);
        platform::setTurnLimit(db, 60000); // a bound for a failing test; the default is minutes
    }
    {
        LetGoWhenShown wait(pc);
        EXPECT_EQ(jobs::run(ctx, authentication), QString());
        EXPECT_GE(wait.waitedWhenShown, 1000);
        EXPECT_TRUE(wait.over);
    }
    ASSERT_TRUE(pc.waitForFinished(60000));
    EXPECT_EQ(pc.exitCode(), 0) << pc.readAllStandardOutput().toStdString();
    EXPECT_EQ(dumpTables(ctx), oneAfterTheOther);
}

TEST_P(TakingTurns, AUnitOfWorkBehindAnotherThatNeverEndsIsTurnedAwayAtTheTurnLimitAndChangesNothing)
{
    layTheSchool();
    addLesson(kToday, 1, QStringLiteral("KA"), cards(0, 40));
    const QString readerFile = folder.filePath(QStringLiteral("late/出席データ.txt"));
    writeReaderFile(readerFile, QStringLiteral("085200"));
    const QStringList before = dumpTables(ctx);

    QProcess pc;
    holdARebuild(pc);
    ASSERT_FALSE(HasFatalFailure());
    platform::setTurnLimit(ctx.master, 300);
    platform::setTurnLimit(ctx.attendance, 300);
    for (const QString& job : {jobs::authenticate(kToday, 1, QStringLiteral("KA")),
                               jobs::correct(kYesterday, 1, QStringLiteral("KA"), QStringLiteral("3001"), 2),
                               jobs::chosenImport(readerFile, QStringLiteral("KA"), 1)}) {
        SCOPED_TRACE(job.toStdString());
        // What it could not do, then why, without the server's own words.
        const QString reason = jobs::run(ctx, job);
        EXPECT_TRUE(reason.endsWith(kBusy)) << reason.toStdString();
        EXPECT_FALSE(reason.contains(QStringLiteral("データベースエラー"))) << reason.toStdString();
        EXPECT_EQ(dumpTables(ctx), before);
    }
    letGo(pc);
    // Its turn come, the unit of work goes through.
    EXPECT_EQ(jobs::run(ctx, jobs::authenticate(kToday, 1, QStringLiteral("KA"))), QString());
}

TEST_P(TakingTurns, OneDatabaseForBothConnectionFilesGivesTheMasterAndTheAttendanceUnitsATurnEach)
{
    // A school may name one PostgreSQL database in both connection files (SQLite keeps a file for each):
    // a unit of work on both roles takes the master's turn and then the attendance turn of the same database.
    if (engine() == platform::Engine::PostgreSQL) {
        common::schema::createSchema(ctx.master, common::schema::DatabaseKind::Attendance);
        ctx.attendance = QSqlDatabase();
        platform::closeDatabase(QStringLiteral("attendance"));
        ctx.attendanceConnectionString = ctx.masterConnectionString;
        ctx.attendance = platform::openDatabase(ctx.attendanceConnectionString, QStringLiteral("attendance"));
    }
    for (const QSqlDatabase& db : {ctx.master, ctx.attendance}) {
        platform::setBusyTimeout(db, 200);
        platform::setTurnLimit(db, 1000);
    }
    layTheSchool();
    addLesson(kToday, 1, QStringLiteral("KA"), cards(0, 40));
    EXPECT_EQ(jobs::run(ctx, jobs::authenticate(kToday, 1, QStringLiteral("KA"))), QString());
    EXPECT_GT(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ WHERE Sdate = ?"), {kToday}), 0);
    EXPECT_EQ(jobs::run(ctx, jobs::masterReset()), QString());
}

TEST_P(TakingTurns, AUnitOfWorkOnBothDatabasesTakesTheMastersTurnFirst)
{
    // Two such units taking their turns in opposite orders would each wait for the other.
    layTheSchool();
    addLesson(kToday, 1, QStringLiteral("KA"), cards(0, 40));
    platform::setTurnLimit(ctx.master, 200);
    platform::setTurnLimit(ctx.attendance, 200);
    for (const QString& job : {jobs::authenticate(kToday, 1, QStringLiteral("KA")), jobs::masterReset()}) {
        SCOPED_TRACE(job.toStdString());
        QProcess pc;
        jobs::startChild(pc, ctx, kTodayEvening, {job}, QStringLiteral("unit-of-work-begun=pause"));
        ASSERT_TRUE(waitForChildLine(pc, "ready"));
        pc.write("go\n");
        ASSERT_TRUE(waitForChildLine(pc, "paused unit-of-work-begun"));
        try {
            platform::SqlTransaction masterWork(ctx.master);
            ADD_FAILURE() << "the master's turn is free while the unit holds its first";
        } catch (const platform::Failure& failure) {
            EXPECT_TRUE(failure.message().startsWith(kBusy)) << failure.message().toStdString();
        }
        EXPECT_NO_THROW(platform::SqlTransaction attendanceWork(ctx.attendance));
        pc.write("on\non\n");
        ASSERT_TRUE(pc.waitForFinished(60000));
        EXPECT_EQ(pc.exitCode(), 0) << pc.readAllStandardOutput().toStdString();
    }
}

VELMORA_ON_BOTH_ENGINES(TakingTurns);
