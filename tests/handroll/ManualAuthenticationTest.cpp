/*
 * Tests authenticateManualLesson, which turns one lesson's manual work rows into authenticated
 * attendance rows and updates registrations and statistics. A lesson is seeded with
 * seedManualLesson and storeManualJudgement. The results are read back through fixed queries on
 * the authenticated, registration, per-subject tally and day-window tables. Refusals and a mid-way
 * database failure are checked by comparing full dumps before and after, so they may write
 * nothing. A lesson whose authentication failed must authenticate fully once the failure is
 * removed.
 */
#include "HandrollFixture.h"
#include "routines/ManualAuthentication.h"
#include "common/stats/StatisticsRows.h"

using namespace handroll;

namespace {
// Ordered by Sgno so that both engines return the rows in the same order.
const QString kAuthenticatedRows = QStringLiteral(
    "SELECT Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN, Sgyo FROM 出席認証データ ORDER BY Sgno");
}

class ManualAuthenticationTest : public HandrollTest {
protected:
    // The lesson KA/2 seeded, 1001 absent, 1002 late, 1003 left present, and 2001 (not registered) added
    // and clicked round to present again.
    void seedLesson()
    {
        ASSERT_EQ(seedManualLesson(ctx.attendance, lesson()), SeedOutcome::Seeded);
        ASSERT_TRUE(storeManualJudgement(ctx.attendance, lesson(), "1001", "1", "欠席"));
        ASSERT_TRUE(storeManualJudgement(ctx.attendance, lesson(), "1002", "2", "遅刻"));
        addWorkRow(QStringLiteral("2001"), lesson(), 0, QStringLiteral(""));
    }
    QString dayCell(const QString& gno, const QString& kamoku)
    {
        // One day-window cell for a student and a subject; no row gives an invalid value, which
        // toString turns into an empty string.
        return value(ctx.attendance, QStringLiteral("SELECT S31 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?"),
                     {gno, kamoku})
            .toString();
    }
    QString tally(const QString& gno)
    {
        // The kbn = 1 row's values joined by "|": first lesson slot, then jcnt, then scnt. e.g.
        // "2|1|1" for the late student 1002.
        return rows(ctx.attendance,
                    QStringLiteral("SELECT %1, jcnt, scnt FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = 1 AND Gno = ?")
                        .arg(common::stats::slotColumn(1)),
                    {kSubject, gno})
            .join(';');
    }
    void dropTrigger(const QString& name)
    {
        // SQLite drops a trigger by its name alone, while the other engine also needs the table it
        // is on.
        sql(ctx.attendance, engine() == platform::Engine::SQLite
                                ? QStringLiteral("DROP TRIGGER %1").arg(name)
                                : QStringLiteral("DROP TRIGGER %1 ON 出席認証データ").arg(name));
    }
};

TEST_P(ManualAuthenticationTest, EveryWorkRowBecomesAnAuthenticatedRowWithItsStatistics)
{
    seedLesson();
    EXPECT_EQ(authenticateManualLesson(ctx.attendance, lesson()), ManualAuthenticationOutcome::Completed);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    // 1001 and 1002 keep the judgement texts stored by seedLesson, with judgements 0 and 2. 1003
    // and the added 2001 get 1 with an empty text.
    EXPECT_EQ(rows(ctx.attendance, kAuthenticatedRows),
              (QStringList{"1001|26/06/15|2|KA|||0|欠席|<null>", "1002|26/06/15|2|KA|||2|遅刻|<null>",
                           "1003|26/06/15|2|KA|||1||<null>", "2001|26/06/15|2|KA|||1||<null>"}));
    // The added student is registered now, without a score; nobody is registered twice.
    EXPECT_EQ(rows(ctx.attendance, QStringLiteral("SELECT Gno, seiseki FROM 履修データ WHERE Kamoku = 'KA' ORDER BY Gno")),
              (QStringList{"1001|<null>", "1002|<null>", "1003|<null>", "2001|<null>"}));
    // The work table is emptied once the lesson is authenticated.
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ手動")), 0);

    // Lesson list and tallies.
    EXPECT_EQ(rows(ctx.attendance, QStringLiteral("SELECT %1, %2 FROM 科目別出欠状況データ WHERE kamoku = 'KA' AND kbn = 0")
                                       .arg(common::stats::slotColumn(1), common::stats::periodColumn(1))),
              QStringList{"26/06/15|2"});
    // Worked tallies: 1001 has slot value 0 and jcnt 1 but scnt 0, while each of the other three
    // counts 1 in scnt.
    EXPECT_EQ(tally("1001"), "0|1|0");
    EXPECT_EQ(tally("1002"), "2|1|1");
    EXPECT_EQ(tally("1003"), "1|1|1");
    EXPECT_EQ(tally("2001"), "1|1|1");

    // Day windows: today is the window's last day.
    EXPECT_EQ(dayCell("1001", kSubject), "0");
    EXPECT_EQ(dayCell("1002", kSubject), "2");
    EXPECT_EQ(dayCell("1003", kSubject), "1");
    EXPECT_EQ(dayCell("1001", "99990"), "1"); // absences
    EXPECT_EQ(dayCell("1003", "99991"), "1"); // attendances
    EXPECT_EQ(dayCell("1002", "99992"), "1"); // lates
    EXPECT_EQ(value(ctx.attendance, QStringLiteral("SELECT S31 FROM 出欠状況科目ファイル WHERE Jkamoku = 'KA'")).toInt(), 1);
}

TEST_P(ManualAuthenticationTest, RefusalsWriteNothing)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        ManualAuthenticationOutcome outcome;
        QString message;
    };
    const Case cases[] = {
        {"empty work table", [] {}, ManualAuthenticationOutcome::NoWorkRows, "データがありません "},
        {"rows of another subject and period",
         [this] { addWorkRow("1001", lesson(3, "MA")); },
         ManualAuthenticationOutcome::LessonMismatch,
         "入力中のデータは別の授業（26/06/15 3時限 MA）のものです。科目・日付・時限を確認してください。"},
        {"rows of another date",
         [this] { addWorkRow("1001", lesson(kPeriod, kSubject, "26/06/12")); },
         ManualAuthenticationOutcome::LessonMismatch,
         "入力中のデータは別の授業（26/06/12 2時限 KA）のものです。科目・日付・時限を確認してください。"},
        {"rows of two lessons",
         [this] {
             addWorkRow("1001", lesson());
             // The expected message names the lesson of the row that does not match, period 5, and
             // not the matching one.
             addWorkRow("1002", lesson(5));
         },
         ManualAuthenticationOutcome::LessonMismatch,
         "入力中のデータは別の授業（26/06/15 5時限 KA）のものです。科目・日付・時限を確認してください。"},
        {"lesson already authenticated by the intake",
         [this] {
             addWorkRow("1001", lesson());
             // One authenticated row for the lesson is enough to refuse, even though its student
             // is not the work row's.
             addAuthenticated("1002", lesson());
         },
         ManualAuthenticationOutcome::AlreadyAuthenticated, "認証データがすでに登録されています。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied per case, so each arrange starts with no work or authenticated
        // rows.
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ手動"));
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席認証データ"));
        dialogs.messages.clear();
        c.arrange();
        // The dump is taken after arranging, so only the call under test must leave it unchanged.
        const std::string before = dump();
        EXPECT_EQ(authenticateManualLesson(ctx.attendance, lesson()), c.outcome);
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(dump(), before);
    }
}

TEST_P(ManualAuthenticationTest, AFailureMidwayLeavesEveryTableAsItWasAndTheLessonCanBeAuthenticatedAgain)
{
    seedLesson();
    // 1000 is not registered and comes first: its registration and statistics are written before 1002 fails.
    addStudent(QStringLiteral("1000"), QStringLiteral("秋山 零"));
    addWorkRow(QStringLiteral("1000"), lesson());
    // The database refuses the authenticated row for 1002; fail_auth is the name dropped later to
    // lift that refusal.
    failOnInsert(ctx.attendance, QStringLiteral("出席認証データ"), QStringLiteral("Sgno"), QStringLiteral("1002"),
                 QStringLiteral("fail_auth"));
    const std::string before = dump();

    EXPECT_EQ(authenticateManualLesson(ctx.attendance, lesson()), ManualAuthenticationOutcome::Failed);
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message begins with a fixed sentence ending in a newline; the text that follows is not
    // fixed.
    EXPECT_TRUE(dialogs.messages[0].startsWith("認証できませんでした。データは認証前のままです。\n"))
        << dialogs.messages[0].toStdString();
    // Equal dumps show that the registration and statistics for 1000, written before the failure,
    // were undone as well.
    EXPECT_EQ(dump(), before);

    dropTrigger(QStringLiteral("fail_auth"));
    dialogs.messages.clear();
    EXPECT_EQ(authenticateManualLesson(ctx.attendance, lesson()), ManualAuthenticationOutcome::Completed);
    // Five rows: the four students of the seeded lesson plus 1000.
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), 5);
    EXPECT_EQ(tally("1000"), "1|1|1");
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ手動")), 0);
}

// Runs every TEST_P of this fixture once for each database engine.
VELMORA_ON_BOTH_ENGINES(ManualAuthenticationTest);
