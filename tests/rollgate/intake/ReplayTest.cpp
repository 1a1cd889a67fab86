#include "IntakeFixture.h"
#include "TableDump.h"
#include <QDir>
#include <QFile>
#include <random>

// Reading the same touches a second time changes nothing: a copy of a terminal's file left in another
// terminal folder, a file put back after a failed commit, or a reader file read again whole.
class ReplayTest : public IntakeTest {
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Monday: periods 1 and 2 without a subject in the line take MA and EN.
        setTimetable(2, {QStringLiteral("MA"), QStringLiteral("EN"), QString(), QString(), QString(), QString()});
        m_terminals = folder.filePath(QStringLiteral("terminals"));
        QDir().mkpath(m_terminals);
        setReaderSettings(QString(), QString(), QString(), m_terminals);
    }

    void putTerminalFile(const QByteArray& content)
    {
        QFile file(QDir(m_terminals).filePath(QStringLiteral("出席データ.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    rollgate::IntakeResult intake()
    {
        // The folder intake asks no reader: the service stays unused.
        const auto readers = testReaderService(0);
        return rollgate::ImportReaderTouches(state, QStringLiteral("usb"), *readers, m_progress);
    }

private:
    QString m_terminals;
    RecordingIntakeProgress m_progress;
};

TEST_P(ReplayTest, ATerminalFileReadTwiceLeavesEveryTableAsTheFirstReadingDid)
{
    // A late student's only touch, a student in and out, a student touching twice before the start and
    // once after it, a touch outside every period, and random days of several terminals in time order.
    QStringList lines{QStringLiteral("20260615085500,2001,KA,U"),
                      QStringLiteral("20260615084000,2002,,U"), QStringLiteral("20260615093000,2002,,U"),
                      QStringLiteral("20260615083000,2003,KA,U"), QStringLiteral("20260615084500,2003,KA,U"),
                      QStringLiteral("20260615085200,2003,KA,U"), QStringLiteral("20260615200000,2004,,U")};
    std::mt19937 random(15);
    QStringList day;
    for (int i = 0; i < 60; ++i) {
        const int seconds = 8 * 3600 + int(random() % (3 * 3600));
        const QString stamp = QStringLiteral("20260615%1%2%3")
                                  .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                  .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(seconds % 60, 2, 10, QLatin1Char('0'));
        day << stamp + QStringLiteral(",3%1,%2,U").arg(random() % 6).arg(random() % 2 ? QStringLiteral("KA") : QString());
    }
    day.sort(); // a reader writes its touches as they come
    lines += day;
    const QByteArray content = readerFile(lines);

    putTerminalFile(content);
    ASSERT_EQ(intake().end, rollgate::IntakeEnd::Finished);
    const QStringList once = dumpTables(ctx);
    EXPECT_TRUE(once.filter(QStringLiteral("出席データ|2001|")).join(u'\n').startsWith(
        QStringLiteral("出席データ|2001|26/06/15|1|KA|08:55:00|<null>|2|遅刻")))
        << once.filter(QStringLiteral("|2001|")).join(u'\n').toStdString();

    putTerminalFile(content);
    ASSERT_EQ(intake().end, rollgate::IntakeEnd::Finished);
    EXPECT_EQ(dumpTables(ctx), once);
}

VELMORA_ON_BOTH_ENGINES(ReplayTest);
