#include "StatsTestSupport.h"

class SubjectCounts : public StatsTest {
protected:
    void enrol(const QString& gno)
    {
        sql(ctx.attendance, "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)", {gno, subject});
    }
    void recount(const QString& date, int period) { tell(common::UpdateSubjectCounts(ctx.attendance, subject, date, period)); }
};

TEST_P(SubjectCounts, RecountAfterRegistrationsChange)
{
    apply("A", day(-2), 1, 1);
    apply("A", day(-1), 1, 0);
    apply("C", day(-2), 1, 2); // attends without a registration
    enrol("A");
    enrol("B");
    enrol("B"); // a registration imported twice
    sql(ctx.attendance, "UPDATE 科目別出欠状況データ SET jcnt = 9, scnt = 9 WHERE Gno = 'A'");
    sql(ctx.attendance, "UPDATE 科目別出欠状況データ SET scnt = 7 WHERE Gno = 'C'");

    recount(day(-1), 1);
    EXPECT_EQ(tally("A", 2), (Tally{{"1", "0"}, 2, 1}));
    EXPECT_EQ(tally("B", 2), (Tally{{"", ""}, 2, 0}));
    EXPECT_EQ(rows("科目別出欠状況データ", "Gno = 'B'"), 1);
    // His slot of the lesson just handled holds an empty text.
    EXPECT_EQ(rows("科目別出欠状況データ", "Gno = 'B' AND shuseki2 = ''"), 1);
    EXPECT_EQ(tally("C", 2), (Tally{{"2", ""}, 2, 7})); // not registered: left as it was
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Registrations change: a new student gets his row, a dropped one keeps his counters.
    enrol("D");
    sql(ctx.attendance, "DELETE FROM 履修データ WHERE Gno = 'A'");
    sql(ctx.attendance, "UPDATE 科目別出欠状況データ SET scnt = 5 WHERE Gno = 'A'");
    recount(day(-2), 1);
    EXPECT_EQ(tally("D", 2), (Tally{{"", ""}, 2, 0}));
    EXPECT_EQ(tally("A", 2).scnt, 5);
    EXPECT_EQ(tally("B", 2), (Tally{{"", ""}, 2, 0}));
}

TEST_P(SubjectCounts, SubjectWithoutLessonListIsLeftAlone)
{
    enrol("B");
    recount(day(0), 1);
    EXPECT_EQ(rows("科目別出欠状況データ"), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(SubjectCounts, FiftyLessonLimit)
{
    // Fifty lessons, all older than the day window, every other one attended.
    for (int i = 0; i < 50; ++i)
        apply("A", day(-200 + 2 * i), 1, i % 2);
    const QStringList full = lessonList();
    ASSERT_EQ(full.size(), 50);
    const Tally before = tally("A", 50);
    EXPECT_EQ(before.jcnt, 50);
    EXPECT_EQ(before.scnt, 25);
    enrol("B");

    // A later lesson is not listed, and neither is an earlier one that would push the last one out.
    apply("A", day(-10), 1, 1);
    apply("A", day(-199), 1, 1);
    EXPECT_EQ(lessonList(), full);
    EXPECT_EQ(tally("A", 50), before);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // The recount of a lesson that is not listed says so and changes nothing.
    recount(day(-199), 1);
    EXPECT_EQ(dialogs.messages, QStringList{"科目別出欠状況データが更新されませんでした!"});
    EXPECT_EQ(tally("B", 1).jcnt, -1);

    // The recount of a listed lesson runs normally.
    recount(day(-102), 1);
    EXPECT_EQ(tally("B", 50).jcnt, 50);
    EXPECT_EQ(tally("B", 50).scnt, 0);
    EXPECT_EQ(tally("A", 50), before);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

VELMORA_ON_BOTH_ENGINES(SubjectCounts);
