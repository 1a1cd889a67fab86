#include "DayrollFixture.h"
#include "routines/AttendanceCorrection.h"

using namespace dayroll;

// An authenticated lesson: 1001 present, 1002 late, 1003 registered and absent, and a teacher's card.
class CorrectionTest : public DayrollTest {
protected:
    void SetUp() override
    {
        DayrollTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addStudent("1001", QStringLiteral("青木"));
        addStudent("1002", QStringLiteral("石田"));
        addStudent("1003", QStringLiteral("上田"));
        for (const char* card : {"1001", "1002", "1003"})
            registerFor(card);
        addRaw("1001", "08:45:00", QString(""), 1, QString(""));
        addRaw("1002", "08:55:00", QString(""), 2, QStringLiteral("遅刻"));
        addRaw("99999001", "08:40:00", QString(""), 1, QString(""));
        authenticate();
    }
    using Summary = std::array<int, 6>;
};

TEST_P(CorrectionTest, TimesMoveTheRowAndItsStatisticsTogether)
{
    ASSERT_EQ(summary("1001"), (Summary{kNone, 1, kNone, kNone, kNone, 2}));
    ASSERT_EQ(tally("1001", 1), "1 1/1");

    // A later entry makes him late; the day's late count and his tally follow.
    EXPECT_EQ(CorrectFromTimes(ctx, lesson(), "1001", {"09:00:00", std::nullopt}), 2);
    EXPECT_EQ(authColumn("1001", "Stime").toString(), "09:00:00");
    EXPECT_EQ(authColumn("1001", "ShanteiN").toString(), QStringLiteral("遅刻"));
    EXPECT_EQ(dayCell("1001", kSubject), 2);
    EXPECT_EQ(summary("1001"), (Summary{kNone, 1, 1, kNone, kNone, 2}));
    EXPECT_EQ(tally("1001", 1), "2 1/1");

    // And an exit time within the lesson makes it late and left early.
    EXPECT_EQ(CorrectFromTimes(ctx, lesson(), "1001", {"08:45:00", QString("09:30:00")}), 3);
    EXPECT_EQ(dayCell("1001", kSubject), 3);
    EXPECT_EQ(summary("1001"), (Summary{kNone, 1, kNone, 1, kNone, 2}));
    EXPECT_EQ(rate("1001"), "100.0");

    // A card added to the lesson is recorded and counted; it joins the lesson's tally.
    addStudent("1004", QStringLiteral("江藤"));
    EXPECT_EQ(CorrectFromTimes(ctx, lesson(), "1004", {"08:52:00", std::nullopt}), 2);
    EXPECT_EQ(authColumn("1004", "Stime").toString(), "08:52:00");
    EXPECT_EQ(dayCell("1004", kSubject), 2);
    EXPECT_EQ(summary("1004"), (Summary{kNone, 1, 1, kNone, kNone, 2}));
    EXPECT_EQ(tally("1004", 1), "2 1/1");

    // The teacher's card is corrected but never enters the statistics.
    EXPECT_EQ(CorrectFromTimes(ctx, lesson(), "99999001", {"08:30:00", QString("09:00:00")}), 3);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出欠状況データ WHERE gno = '99999001'"), 0);
    EXPECT_EQ(tally("99999001"), "<none>");
}

TEST_P(CorrectionTest, PickedJudgementIsStoredAppliedAndRecounted)
{
    const struct {
        const char* picked;
        int code;
        QString text;
        int cell;
        Summary day;
        QString tally;
        QString rate;
    } cases[] = {
        {"0-欠席", 0, QStringLiteral("欠席"), 0, {1, kNone, kNone, kNone, kNone, 0}, "0 1/0", "0.0"},
        {"4-遅早", 4, QStringLiteral("遅早"), 4, {kNone, 1, kNone, kNone, 1, 2}, "4 1/1", "100.0"},
        {"1-出席", 1, QString(""), 1, {kNone, 1, kNone, kNone, kNone, 2}, "1 1/1", "100.0"},
        {"2", 2, QString(""), 2, {kNone, 1, 1, kNone, kNone, 2}, "2 1/1", "100.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        const auto picked = ReadPickerText(QString::fromUtf8(c.picked));
        ASSERT_TRUE(picked);
        ASSERT_TRUE(CorrectByHand(ctx, lesson(), "1001", *picked));
        EXPECT_EQ(authColumn("1001", "Shantei").toInt(), c.code);
        EXPECT_EQ(authColumn("1001", "ShanteiN").toString(), c.text);
        EXPECT_EQ(authColumn("1001", "Stime").toString(), "08:45:00") << "times stay";
        EXPECT_EQ(dayCell("1001", kSubject), c.cell);
        EXPECT_EQ(summary("1001"), c.day);
        EXPECT_EQ(tally("1001", 1), c.tally);
        EXPECT_EQ(rate("1001"), c.rate);
    }
    // The absent student is still counted by the recount.
    EXPECT_EQ(tally("1003", 1), " 1/0");
}

TEST(CorrectionPicker, PickerTextsThatAreNoJudgement)
{
    for (const char* text : {"", "遅早", "5-何か", "-1", "x-欠席", "2.5-遅刻"})
        EXPECT_FALSE(ReadPickerText(QString::fromUtf8(text))) << text;
    EXPECT_EQ(ReadPickerText("2-遅刻")->text, QStringLiteral("遅刻"));
    EXPECT_EQ(ReadPickerText("1-何か")->text, QString(""));
}

TEST_P(CorrectionTest, PickedJudgementForACardWithoutRowWritesNothing)
{
    const std::string before = statistics();
    EXPECT_FALSE(CorrectByHand(ctx, lesson(), "1003", {1, QString("")}));
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE Sgno = '1003'"), 0);
    EXPECT_EQ(statistics(), before);
}

TEST_P(CorrectionTest, AddingByThePickerStoresARowWithoutTimesAndItsStatistics)
{
    AddByHand(ctx, lesson(), "1003", {2, QStringLiteral("遅刻")});
    EXPECT_EQ(authColumn("1003", "Stime"), QVariant(QString("")));
    EXPECT_EQ(authColumn("1003", "Etime"), QVariant(QString("")));
    EXPECT_EQ(authColumn("1003", "Shantei").toInt(), 2);
    EXPECT_EQ(authColumn("1003", "ShanteiN").toString(), QStringLiteral("遅刻"));
    EXPECT_EQ(dayCell("1003", kSubject), 2);
    EXPECT_EQ(summary("1003"), (Summary{kNone, 1, 1, kNone, kNone, 2}));
    EXPECT_EQ(tally("1003", 1), "2 1/1");
    // A card the lesson has already takes the picked judgement; its times stay.
    AddByHand(ctx, lesson(), "1001", {0, QStringLiteral("欠席")});
    EXPECT_EQ(authColumn("1001", "Stime").toString(), "08:45:00");
    EXPECT_EQ(authColumn("1001", "Shantei").toInt(), 0);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ"), 4);

    const std::string added = statistics(false);
    authenticateAfresh();
    EXPECT_EQ(statistics(false), added);
}

TEST_P(CorrectionTest, ACorrectedEarlierLessonLeavesTheDayToTheLaterOne)
{
    // Period 3 of today: 1001 late, 1002 present, 1003 left early.
    addRaw("1001", "10:55:00", QString(""), 2, QStringLiteral("遅刻"), 3);
    addRaw("1002", "10:45:00", QString(""), 1, QString(""), 3);
    addRaw("1003", "10:45:00", "11:20:00", 3, QStringLiteral("早退"), 3);
    authenticate(3);
    const std::string before = statistics();

    EXPECT_EQ(CorrectFromTimes(ctx, lesson(), "1001", {"08:55:00", QString("09:30:00")}), 4);
    ASSERT_TRUE(CorrectByHand(ctx, lesson(), "1002", {0, QStringLiteral("欠席")}));
    AddByHand(ctx, lesson(), "1003", {1, QString("")});
    EXPECT_EQ(dayCell("1001", kSubject), 2);
    EXPECT_EQ(dayCell("1002", kSubject), 1);
    EXPECT_EQ(dayCell("1003", kSubject), 3);
    EXPECT_EQ(summary("1002"), (Summary{kNone, 1, kNone, kNone, kNone, 2}));
    EXPECT_NE(statistics(), before) << "the tallies of period 1 changed";

    const std::string corrected = statistics(false);
    authenticateAfresh();
    EXPECT_EQ(statistics(false), corrected);
}

TEST_P(CorrectionTest, DeletionWithdrawsTheJudgementTheRowHolds)
{
    // The box texts of a dialog could say anything; the late judgement stored is what is withdrawn.
    ASSERT_EQ(summary("1002"), (Summary{kNone, 1, 1, kNone, kNone, 2}));
    EXPECT_TRUE(DeleteAttendanceRow(ctx, lesson(), "1002"));
    EXPECT_FALSE(authColumn("1002", "Sgno").isValid());
    EXPECT_EQ(dayCell("1002", kSubject), 0);
    EXPECT_EQ(summary("1002"), (Summary{1, kNone, kNone, kNone, kNone, 0}));
    EXPECT_EQ(rate("1002"), "0.0");
    EXPECT_EQ(tally("1002", 1), " 1/0");
    // The lesson stays listed for the others.
    EXPECT_EQ(lessonList(), QStringList{"26/06/151"});
    EXPECT_EQ(tally("1001", 1), "1 1/1");

    // A teacher's card leaves no statistics behind; a row already gone changes nothing.
    const std::string before = statistics();
    EXPECT_TRUE(DeleteAttendanceRow(ctx, lesson(), "99999001"));
    EXPECT_FALSE(DeleteAttendanceRow(ctx, lesson(), "1002"));
    EXPECT_EQ(statistics(), before);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ"), 1);
}

TEST_P(CorrectionTest, AFailedCorrectionStoresNothing)
{
    // The statistics fail for the added card (its tally row cannot be written) after its row was stored.
    failOnInsert(ctx.attendance, "科目別出欠状況データ", "Gno", "1004", "no_tally_1004");
    addStudent("1004", QStringLiteral("江藤"));
    const std::string before = statistics();
    EXPECT_ANY_THROW(CorrectFromTimes(ctx, lesson(), "1004", {"08:45:00", std::nullopt}));
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE Sgno = '1004'"), 0);
    EXPECT_EQ(statistics(), before);
}

VELMORA_ON_BOTH_ENGINES(CorrectionTest);

// A card's touch deleted from today's first lesson of KA, against a school where the touch never happened.
// The card 1004 was at KB's lesson of 26/06/10; registered for KA or not, and at a later lesson of KA
// today (period 3) or not.
class DeletionTest : public DayrollTest {};

TEST_P(DeletionTest, ADeletedTouchLeavesTheStatisticsOfASchoolWithoutIt)
{
    const struct {
        bool registered;
        bool laterLesson;
        int cell;     // 1004's KA cell of today afterwards
        QString rate; // his rate, counted from his summary rows
    } cases[] = {
        {true, false, 0, "50.0"},
        {true, true, 2, "100.0"},
        {false, false, kNone, "100.0"},
        {false, true, 2, "100.0"},
    };
    addStudent("1001", QStringLiteral("青木"));
    addStudent("1004", QStringLiteral("江藤"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.registered ? "registered" : "not registered") + (c.laterLesson ? ", later lesson" : ""));
        for (const char* table : {"出欠状況データ", "出欠状況科目ファイル", "科目別出欠状況データ", "出席認証データ", "出席データ",
                                  "履修データ"})
            sql(ctx.attendance, QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
        registerFor("1001");
        if (c.registered)
            registerFor("1004");
        addRaw("1001", "08:45:00", QString(""), 1, QString(""), 1, "26/06/10");
        addRaw("1004", "08:46:00", QString(""), 1, QString(""), 1, "26/06/10");
        authenticate(1, "26/06/10", kOther);
        addRaw("1001", "08:45:00", QString(""), 1, QString(""));
        addRaw("1004", "08:47:00", QString(""), 1, QString(""));
        authenticate();
        if (c.laterLesson) {
            addRaw("1001", "10:45:00", QString(""), 1, QString(""), 3);
            addRaw("1004", "10:55:00", QString(""), 2, QStringLiteral("遅刻"), 3);
            authenticate(3);
        }

        ASSERT_TRUE(DeleteAttendanceRow(ctx, lesson(), "1004"));
        EXPECT_EQ(dayCell("1004", kSubject), c.cell);
        EXPECT_EQ(rate("1004"), c.rate);
        const std::string deleted = statistics(false);
        authenticateAfresh();
        EXPECT_EQ(deleted, statistics(false));
    }
}

VELMORA_ON_BOTH_ENGINES(DeletionTest);
