/*
 * Runs the statistics rebuild directly against a seeded attendance database and checks every
 * statistics table it writes. These are the per-subject lesson lists and per-card tallies, the
 * 31-day cells for subjects, students and the summary codes 99990 to 99995, and the SGsur, renzoku
 * and Symd values. addSchool seeds authenticated touches, registrations and stale rows. rebuild
 * takes the chosen end date and returns an outcome whose completed flag and message tell success
 * or the reason for a stop. A stop must leave every table as dumpStatistics saw it, and a repeated
 * completed rebuild must give the same tables.
 */
#include "RebuildFixture.h"

using statsweep::RebuildOutcome;

namespace {
// The window is 31 days ending on this date. S1 is 2024-02-04, S26 the leap day, S27 2024-03-01
// and S31 2024-03-05.
const QDate kLeapWindowEnd(2024, 3, 5); // the window runs 2024-02-04 .. 2024-03-05 over the leap day
} // namespace

class StatisticsRebuildTest : public RebuildTest {
protected:
    // A small school: K1 with a lesson before the window, two on the leap day and one on the last day; K2 on
    // 3/1; a teacher's card; an empty judgement; a registered student without any touch; stale rows.
    void addSchool()
    {
        // The arguments read as subject, yy/MM/dd date, period, card number and judgement. The
        // 2024-01-10 touches of 1001 and 1003 fall before the window.
        authenticated("K1", "24/01/10", 1, "1001", 1);
        authenticated("K1", "24/01/10", 1, "1003", QVariant());
        authenticated("K1", "24/02/29", 3, "1001", 4); // the later period of the day wins the day cell
        authenticated("K1", "24/02/29", 1, "1001", 2);
        authenticated("K1", "24/02/29", 1, "1002", 0);
        authenticated("K1", "24/03/05", 2, "1001", 1);
        authenticated("K1", "24/03/05", 2, "T9", 1);
        authenticated("K2", "24/03/01", 1, "1001", 3);
        registration("1001", "K1");
        registration("1002", "K1");
        registration("1004", "K2");

        // Stale statistics the rebuild must reset or overwrite.
        sql(ctx.attendance, "INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, shuseki1, jigen1, jigen9, jcnt, scnt) "
                            "VALUES ('K9', 0, '', '23/04/01', 2, 5, 0, 0)");
        // This K1 row, with jigen1 2 and jigen9 5, shows which period slots the rebuild overwrites
        // and which it leaves.
        sql(ctx.attendance, "INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, shuseki1, jigen1, jigen9, jcnt, scnt) "
                            "VALUES ('K1', 0, '', '23/04/01', 2, 5, 0, 0)");
        sql(ctx.attendance, "INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, shuseki1, jcnt, scnt) "
                            "VALUES ('K1', 1, '1005', '1', 1, 1)");
        // 1001's old summary row, and 8888's rows with no subject row behind them, let the tests
        // see what is reset and what survives.
        sql(ctx.attendance, "INSERT INTO 出欠状況データ (gno, kamoku, Symd, S1, SGsur, renzoku) VALUES ('1001', '99995', '24/01/01', 2, '12.5', 3)");
        sql(ctx.attendance, "INSERT INTO 出欠状況データ (gno, kamoku, Symd, S3, SGsur, renzoku) VALUES ('8888', '99995', '24/01/01', 1, '50.0', 7)");
        sql(ctx.attendance, "INSERT INTO 出欠状況科目ファイル (Jkamoku, Symd, S5, SGsur) VALUES ('K7', '24/01/01', 1, '0')");
    }
};

TEST_P(StatisticsRebuildTest, LessonListsAndTalliesComeFromEveryAuthenticatedRow)
{
    addSchool();
    const RebuildOutcome outcome = rebuild(kLeapWindowEnd);
    ASSERT_TRUE(outcome.completed) << outcome.message.toStdString();

    // The kbn 0 row lists every K1 lesson in date-then-period order, including the one before the
    // window and both on the leap day. The periods come out 1, 1, 3, 2, so jigen3 is 3.
    EXPECT_EQ(tally("K1", 0, ""), "24/01/10,24/02/29,24/02/29,24/03/05 jcnt=0 scnt=0");
    EXPECT_EQ(platform::scalarSql(ctx.attendance, "SELECT jigen3 FROM 科目別出欠状況データ WHERE kamoku = 'K1' AND kbn = 0").toInt(), 3);
    EXPECT_EQ(platform::scalarSql(ctx.attendance, "SELECT jigen9 FROM 科目別出欠状況データ WHERE kamoku = 'K1' AND kbn = 0").toInt(), 5)
        << "periods past the last lesson keep what they held";
    // Card tallies follow the same lesson order. 1001 had 1, 2, 4 and 1, so scnt is 4, and a 0 or
    // empty judgement is not counted. jcnt is the number of K1 lessons, 4, for every card. 1002
    // touched only the second lesson, hence the leading empty slot.
    EXPECT_EQ(tally("K1", 1, "1001"), "1,2,4,1 jcnt=4 scnt=4");
    EXPECT_EQ(tally("K1", 1, "1002"), ",0 jcnt=4 scnt=0");
    EXPECT_EQ(tally("K1", 1, "1003"), "<null> jcnt=4 scnt=0") << "an empty judgement is written empty and not attended";
    EXPECT_EQ(tally("K1", 1, "T9"), ",,,1 jcnt=4 scnt=1") << "a teacher's card is handled like a student's";
    EXPECT_EQ(tally("K1", 1, "1005"), " jcnt=4 scnt=0") << "a stale tally is reset and gets the lessons held";
    EXPECT_EQ(tally("K2", 0, ""), "24/03/01 jcnt=0 scnt=0");
    EXPECT_EQ(tally("K2", 1, "1001"), "3 jcnt=1 scnt=1");
    EXPECT_EQ(tally("K2", 1, "1004"), "<none>") << "no touch, no tally row";
    // K9's stale list is blanked, yet its jigen1 of 2 stays because K9 has no lesson to overwrite
    // it.
    EXPECT_EQ(tally("K9", 0, ""), " jcnt=0 scnt=0") << "a subject without lessons keeps its reset list";
    EXPECT_EQ(platform::scalarSql(ctx.attendance, "SELECT jigen1 FROM 科目別出欠状況データ WHERE kamoku = 'K9'").toInt(), 2);
}

TEST_P(StatisticsRebuildTest, DayWindowsAndSummaryRowsEndOnTheChosenDate)
{
    addSchool();
    ASSERT_TRUE(rebuild(kLeapWindowEnd).completed);

    EXPECT_EQ(subjectCells("K1"), "S26=1 S31=1") << "two lessons on the leap day count once";
    EXPECT_EQ(subjectCells("K2"), "S27=1");
    EXPECT_EQ(subjectCells("K7"), "") << "reset";
    EXPECT_TRUE(platform::scalarSql(ctx.attendance, "SELECT SGsur FROM 出欠状況科目ファイル WHERE Jkamoku = 'K7'").isNull());

    EXPECT_EQ(studentCells("1001", "K1"), "S26=4 S31=1");
    EXPECT_EQ(studentCells("1001", "K2"), "S27=3");
    EXPECT_EQ(studentCells("1002", "K1"), "S26=0 S31=0") << "a registered student without a touch is absent";
    EXPECT_EQ(studentCells("T9", "K1"), "S26=0 S31=1");
    EXPECT_EQ(studentCells("1004", "K2"), "S27=0");
    EXPECT_EQ(studentCells("1003", "K1"), "<none>") << "touches before the window make no window row";

    // 1001: a late-and-early lesson counts in attendances, lates and early leaves; 99994 stays empty.
    EXPECT_EQ(studentCells("1001", "99990"), "");
    // For 1001 the day values are 4 on the leap day, 3 on 3/1 and 1 on 3/5. Each summary code
    // marks the days whose value it counts: 99991 marks all three, 99992 only the 4, 99993 the 4
    // and the 3.
    EXPECT_EQ(studentCells("1001", "99991"), "S26=1 S27=1 S31=1");
    EXPECT_EQ(studentCells("1001", "99992"), "S26=1");
    EXPECT_EQ(studentCells("1001", "99993"), "S26=1 S27=1");
    EXPECT_EQ(studentCells("1001", "99994"), "");
    // 99995 holds 2 on each day the card has a nonzero value. SGsur is the share of lesson days so
    // marked, as a percentage: 1001 has 3 of 3, giving 100.0; T9 1 of 2, giving 50.0; 1002 0 of 2,
    // giving 0.0.
    EXPECT_EQ(studentCells("1001", "99995"), "S26=2 S27=2 S31=2");
    EXPECT_EQ(studentValue("SGsur", "1001", "99995").toString(), "100.0");
    // renzoku counts the days from the last marked cell to S31, or is 31 when none is marked.
    // 99992 last marks S26, so 5; 99993 marks S27, so 4; 99991 and 99995 mark S31, so 0.
    const std::map<QString, int> runs{{"99990", 31}, {"99991", 0}, {"99992", 5}, {"99993", 4}, {"99994", 31}, {"99995", 0}};
    for (const auto& [kamoku, run] : runs)
        EXPECT_EQ(studentValue("renzoku", "1001", kamoku).toInt(), run) << kamoku.toStdString();
    EXPECT_TRUE(studentValue("SGsur", "1001", "99990").isNull());

    EXPECT_EQ(studentCells("1002", "99990"), "S26=1 S31=1");
    EXPECT_EQ(studentCells("1002", "99995"), "S26=0 S31=0");
    EXPECT_EQ(studentValue("SGsur", "1002", "99995").toString(), "0.0");
    // 1002's 99995 cells are all 0, so its run is the full 31.
    EXPECT_EQ(studentValue("renzoku", "1002", "99995").toInt(), 31);
    EXPECT_EQ(studentCells("T9", "99995"), "S26=0 S31=2");
    EXPECT_EQ(studentValue("SGsur", "T9", "99995").toString(), "50.0");

    // Window start as a date on every row, but the registration rows the reset added.
    const std::optional<QDate> start = common::stats::windowStartDate(studentValue("Symd", "1001", "99995"));
    EXPECT_EQ(start, QDate(2024, 2, 4));
    EXPECT_EQ(common::stats::windowStartDate(studentValue("Symd", "T9", "K1")), QDate(2024, 2, 4));
    // windowStartDate gives an empty optional when Symd holds no window date.
    EXPECT_FALSE(common::stats::windowStartDate(studentValue("Symd", "1004", "K2")));

    // A card with summary rows but no subject row keeps its reset rows and its old run.
    EXPECT_EQ(studentCells("8888", "99995"), "");
    EXPECT_TRUE(studentValue("SGsur", "8888", "99995").isNull());
    EXPECT_EQ(studentValue("renzoku", "8888", "99995").toInt(), 7);

    // Progress is reported in non-decreasing steps that end at kProgressMaximum, and the rebuild
    // yields to the caller at least five times.
    EXPECT_EQ(progress.values.back(), statsweep::kProgressMaximum);
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_GE(progress.yields, 5);
}

TEST_P(StatisticsRebuildTest, AYearEndWindowKeepsTheRightLessons)
{
    authenticated("K1", "23/12/14", 1, "1001", 1); // the day before the window
    authenticated("K1", "23/12/15", 1, "1001", 1);
    authenticated("K1", "24/01/14", 1, "1001", 2);
    authenticated("K1", "24/01/15", 1, "1001", 1); // after the chosen date
    // The window ends on 2024-01-14 and so starts on 2023-12-15. S1 is 12/15, S31 is the chosen
    // date, and both 12/14 and 1/15 fall outside.
    ASSERT_TRUE(rebuild(QDate(2024, 1, 14)).completed);
    EXPECT_EQ(subjectCells("K1"), "S1=1 S31=1");
    EXPECT_EQ(studentCells("1001", "K1"), "S1=1 S31=2");
    // The tally still lists all four lessons, including 12/14 and 1/15, because lesson lists and
    // tallies are not cut to the window.
    EXPECT_EQ(tally("K1", 1, "1001"), "1,1,2,1 jcnt=4 scnt=4");
}

TEST_P(StatisticsRebuildTest, AStopLeavesEveryStatisticsTableAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(StatisticsRebuildTest&)> prepare;
        QString message;
    };
    // Each case starts from the same stale rows and registration, so any write made before the
    // stop would show up as a change in the dump.
    const std::vector<Case> cases{
        {"no authenticated row", [](StatisticsRebuildTest&) {}, "出席認証データがありません"},
        {"no lesson in the window",
         [](StatisticsRebuildTest& t) { t.authenticated("K1", "23/04/10", 1, "1001", 1); },
         "出席認証データがありません"},
        {"51 lessons",
         [](StatisticsRebuildTest& t) {
             t.authenticated("A1", "24/03/05", 1, "1001", 1);
             // 51 lessons on consecutive days from 2024-01-01, one over the limit of 50 named in
             // the message.
             for (int i = 0; i < 51; ++i)
                 t.authenticated("K5", QDate(2024, 1, 1).addDays(i).toString("yy/MM/dd"), 1, "1001", 1);
         },
         "科目コード=K5で年間50回を越えています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql(ctx.attendance, "DELETE FROM 出席認証データ");
        sql(ctx.attendance, "DELETE FROM 出欠状況データ");
        sql(ctx.attendance, "INSERT INTO 出欠状況データ (gno, kamoku, Symd, S1, SGsur, renzoku) VALUES ('1001', 'K1', '24/01/01', 2, '12.5', 3)");
        sql(ctx.attendance, "INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, shuseki1, jcnt, scnt) VALUES ('K1', 1, '1001', '1', 1, 1)");
        registration("1002", "K1");
        c.prepare(*this);
        const QStringList before = dumpStatistics();
        const RebuildOutcome outcome = rebuild(kLeapWindowEnd);
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(dumpStatistics(), before);
    }
}

TEST_P(StatisticsRebuildTest, FiftyLessonsAreAccepted)
{
    // Fifty daily lessons from 2024-01-01 end on 2024-02-19, the 50th slot. Judgements alternate 0
    // and 1, so 25 count in scnt.
    for (int i = 0; i < 50; ++i)
        authenticated("K5", QDate(2024, 1, 1).addDays(i).toString("yy/MM/dd"), 1, "1001", i % 2);
    authenticated("K6", "24/02/19", 1, "1001", 1);
    ASSERT_TRUE(rebuild(QDate(2024, 2, 19)).completed);
    EXPECT_EQ(platform::scalarSql(ctx.attendance, "SELECT jcnt FROM 科目別出欠状況データ WHERE kamoku = 'K5' AND kbn = 1").toInt(), 50);
    EXPECT_EQ(platform::scalarSql(ctx.attendance, "SELECT scnt FROM 科目別出欠状況データ WHERE kamoku = 'K5' AND kbn = 1").toInt(), 25);
    EXPECT_EQ(platform::scalarSql(ctx.attendance, "SELECT shuseki50 FROM 科目別出欠状況データ WHERE kamoku = 'K5' AND kbn = 0").toString(), "24/02/19");
    EXPECT_EQ(tally("K6", 1, "1001"), "1 jcnt=1 scnt=1");
}

TEST_P(StatisticsRebuildTest, ARebuildAgainGivesTheSameTables)
{
    addSchool();
    // The first run adds registration rows without a window start; every later run starts them too.
    ASSERT_TRUE(rebuild(kLeapWindowEnd).completed);
    ASSERT_TRUE(rebuild(kLeapWindowEnd).completed);
    // The dump after the second run is the reference, and the third run must reproduce it exactly.
    const QStringList second = dumpStatistics();
    ASSERT_TRUE(rebuild(kLeapWindowEnd).completed);
    EXPECT_EQ(dumpStatistics(), second);
}

VELMORA_ON_BOTH_ENGINES(StatisticsRebuildTest);
