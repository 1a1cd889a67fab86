// Two staff PCs on one database: units of work that read stored rows to decide what to write, run at the same
// moment, must leave the tables they leave run one after the other; one that cannot get its turn says so.
#include "SchoolDay.h"
#include "TableDump.h"
#include "TestChild.h"
#include "UnitsOfWork.h"
#include "platform/TextFile.h"
#include <QDir>
#include <QFile>

namespace {

constexpr int kRounds = 4;
const QString kBusy = QStringLiteral("データベースがほかのプログラムで使用中のため、書き込めませんでした。");

} // namespace

class TakingTurns : public SchoolDay {
protected:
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

TEST_P(TakingTurns, AUnitOfWorkThatDoesNotGetItsTurnInTimeSaysSoAndChangesNothing)
{
    layTheSchool();
    addLesson(kToday, 1, QStringLiteral("KA"), cards(0, 40));
    const QString readerFile = folder.filePath(QStringLiteral("late/出席データ.txt"));
    writeReaderFile(readerFile, QStringLiteral("085200"));
    const QStringList before = dumpTables(ctx);

    QSqlDatabase other = platform::openDatabase(ctx.attendanceConnectionString, QStringLiteral("other_pc"));
    {
        platform::SqlTransaction otherPcsWork(other);
        platform::setBusyTimeout(ctx.master, 200);
        platform::setBusyTimeout(ctx.attendance, 200);
        for (const QString& job : {jobs::authenticate(kToday, 1, QStringLiteral("KA")),
                                   jobs::correct(kYesterday, 1, QStringLiteral("KA"), QStringLiteral("3001"), 2),
                                   jobs::chosenImport(readerFile, QStringLiteral("KA"), 1)}) {
            SCOPED_TRACE(job.toStdString());
            EXPECT_TRUE(jobs::run(ctx, job).contains(kBusy));
            EXPECT_EQ(dumpTables(ctx), before);
        }
    }
    other = QSqlDatabase();
    platform::closeDatabase(QStringLiteral("other_pc"));
    // Its turn come, the unit of work goes through.
    EXPECT_EQ(jobs::run(ctx, jobs::authenticate(kToday, 1, QStringLiteral("KA"))), QString());
}

TEST_P(TakingTurns, AUnitOfWorkOnBothDatabasesTakesTheMastersTurnFirst)
{
    // Two such units taking their turns in opposite orders would each wait for the other.
    layTheSchool();
    addLesson(kToday, 1, QStringLiteral("KA"), cards(0, 40));
    platform::setBusyTimeout(ctx.master, 200);
    platform::setBusyTimeout(ctx.attendance, 200);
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
