/*
 * Tests that RevertPeriod turns an authenticated lesson back into raw rows and leaves the
 * statistics as if the lesson had never been authenticated, so authenticating it again gives the
 * same result. Every test starts from three students registered for KA whose earlier lesson is
 * laid out raw; most add today's raw rows with layOutToday. Whole-school snapshots from
 * statistics() are compared before and after, and single cells, tallies and raw rows are checked
 * through the fixture's readers. The cases cover a touch recorded after authentication,
 * authenticating again under another subject, a second lesson on the same day, and a failure
 * partway through.
 */
#include "DayrollFixture.h"
#include "routines/LessonRevert.h"
#include "common/Judgement.h"

using namespace dayroll;

// Two lessons of KA: 26/06/12 period 2 (everybody there, 1003 late) and today's period 1 (1001 present,
// 1002 late, 1003 absent, a teacher's card), each authenticated by rollgate.
class RevertTest : public DayrollTest {
protected:
    static inline const QString kEarlier = QStringLiteral("26/06/12");

    void SetUp() override
    {
        DayrollTest::SetUp();
        // A skipped or failed base setup leaves no usable databases, so laying out students would
        // only add more failures.
        if (IsSkipped() || HasFatalFailure())
            return;
        addStudent("1001", QStringLiteral("青木"));
        addStudent("1002", QStringLiteral("石田"));
        addStudent("1003", QStringLiteral("上田"));
        layOut();
    }
    void layOut()
    {
        for (const char* card : {"1001", "1002", "1003"})
            registerFor(card);
        // Only raw rows are laid out here; each test authenticates the earlier lesson itself with
        // authenticate(2, kEarlier).
        addRaw("1001", "09:45:00", QString(""), 1, QString(""), 2, kEarlier);
        addRaw("1002", "09:48:00", QString(""), 1, QString(""), 2, kEarlier);
        addRaw("1003", "09:55:00", QString(""), 2, QStringLiteral("遅刻"), 2, kEarlier);
    }
    void layOutToday()
    {
        // 1003 gets no row, so authentication fills him in as absent; 99999001 is not one of the
        // three registered students.
        addRaw("1001", "08:45:00", QString(""), 1, QString(""));
        addRaw("1002", "08:55:00", QString(""), 2, QStringLiteral("遅刻"));
        addRaw("99999001", "08:40:00", QString(""), 1, QString(""));
    }
    // Everything the lessons left, so that the same school can be laid out again.
    void startAgain()
    {
        // Students stay. The statistics tables, authenticated rows, raw rows and registrations are
        // all cleared, and layOut then registers the three students again and lays out the earlier
        // raw rows.
        for (const char* table : {"出欠状況データ", "出欠状況科目ファイル", "科目別出欠状況データ", "出席認証データ",
                                  "出席データ", "履修データ"})
            sql(ctx.attendance, QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
        layOut();
    }
    int rawRows(const QString& where = "1 = 1")
    {
        return count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ WHERE ") + where);
    }
    QVariant raw(const QString& card, const QString& column)
    {
        // Reads today's period-1 KA raw row; each test lays out at most one such row per card.
        return value(ctx.attendance,
                     QStringLiteral("SELECT %1 FROM 出席データ WHERE Sgno = ? AND Sdate = ? AND Sjigen = 1 AND Skamoku = ?")
                         .arg(column),
                     {card, kDate, kSubject});
    }
    using Summary = std::array<int, 6>;
};

TEST_P(RevertTest, RevertedLessonLeavesNoTraceAndAuthenticatesAgainAsBefore)
{
    authenticate(2, kEarlier);
    const std::string earlierOnly = statistics();
    layOutToday();
    authenticate();
    const std::string withToday = statistics();
    ASSERT_EQ(dayCell("1003", kSubject), 0) << "authentication counted 1003 absent";
    ASSERT_EQ(summary("1003")[0], 1);

    // The three rows come back raw: 1001, 1002 and 99999001. 1003's absence leaves no raw row,
    // because rawRows() counts three in all.
    EXPECT_EQ(RevertPeriod(ctx, lesson()), 3);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE Sdate = '26/06/15'"), 0);
    EXPECT_EQ(rawRows(), 3);
    EXPECT_EQ(raw("1001", "Stime").toString(), "08:45:00");
    EXPECT_EQ(raw("1002", "Shantei").toInt(), 2);
    EXPECT_EQ(raw("1002", "ShanteiN").toString(), QStringLiteral("遅刻"));
    EXPECT_EQ(raw("99999001", "Stime").toString(), "08:40:00");
    // Stno was never set on the raw row, and it is still Null after the round trip.
    EXPECT_TRUE(raw("1001", "Stno").isNull());
    // No absence left: day cells, summary rows, rate and run are those of the earlier lesson alone.
    EXPECT_EQ(dayCell("1003", kSubject), kNone);
    EXPECT_EQ(summary("1003"), (Summary{kNone, kNone, kNone, kNone, kNone, kNone}));
    EXPECT_EQ(subjectCell(kSubject), kNone);
    // A listed lesson reads as its date followed by its period, so 26/06/12 period 2 gives
    // 26/06/122.
    EXPECT_EQ(lessonList(), QStringList{"26/06/122"});
    EXPECT_EQ(statistics(), earlierOnly);

    // Authenticating the restored raw rows must rebuild exactly the statistics the first
    // authentication produced.
    authenticate();
    EXPECT_EQ(statistics(), withToday);
}

TEST_P(RevertTest, ATouchTakenInAfterTheAuthenticationIsMergedIntoTheRowTakenBack)
{
    // Period 1 starts at 08:50. The authenticated row of 1001, then his raw row of the same lesson.
    const struct {
        const char* name;
        QVariant entry, exit, code, text;
        QVariant rawEntry, rawExit;
        QString mergedEntry, mergedExit;
        int mergedCode;
    } cases[] = {
        {"a later touch is his exit", "08:45:00", "", 1, "", "09:10:00", "", "08:45:00", "09:10:00", 3},
        {"an earlier touch is his entry", "08:55:00", "", 2, QStringLiteral("遅刻"), "08:40:00", "", "08:40:00", "08:55:00", 3},
        {"an earlier entry makes him present", "08:55:00", "09:20:00", 4, QStringLiteral("遅刻,早退"), "08:44:00", "",
         "08:44:00", "09:20:00", 3},
        {"the latest exit stays", "08:45:00", "09:30:00", 3, QStringLiteral("早退"), "09:10:00", "", "08:45:00",
         "09:30:00", 3},
        {"a later exit wins", "08:55:00", "09:10:00", 4, QStringLiteral("遅刻,早退"), "08:56:00", "09:35:00", "08:55:00",
         "09:35:00", 4},
        {"a second touch before the start is no exit", "08:45:00", "", 1, "", "08:48:00", "", "08:45:00", "", 1},
        {"a row without times takes the touch's", "", "", 0, QStringLiteral("欠席"), "09:00:00", "", "09:00:00", "", 2},
        {"a raw row without times changes nothing", "08:55:00", "", 2, QStringLiteral("遅刻"), QVariant(), QVariant(),
         "08:55:00", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAgain();
        addRaw("1001", c.entry, c.exit, c.code, c.text);
        authenticate();
        // This raw row's own code 2 plays no part. The merged code is judged again from the merged
        // times, which is why a second touch before 08:50 still gives code 1.
        addRaw("1001", c.rawEntry, c.rawExit, 2, QStringLiteral("遅刻"));
        EXPECT_EQ(RevertPeriod(ctx, lesson()), 1);
        // The later touch is folded into the taken-back row, so 1001 has one raw row and not two.
        EXPECT_EQ(rawRows("Sgno = '1001' AND Sdate = '26/06/15'"), 1);
        EXPECT_EQ(raw("1001", "Stime").toString(), c.mergedEntry);
        EXPECT_EQ(raw("1001", "Etime").toString(), c.mergedExit);
        EXPECT_EQ(raw("1001", "Shantei").toInt(), c.mergedCode);
        EXPECT_EQ(raw("1001", "ShanteiN").toString(), common::judgementText(c.mergedCode));
    }
}

TEST_P(RevertTest, ReauthenticatedUnderAnotherSubjectTheFirstKeepsNoTrace)
{
    // What the school looks like when today's lesson was authenticated under KB from the start.
    authenticate(2, kEarlier);
    layOutToday();
    // Reference school, in which today's lesson is authenticated straight under KB.
    authenticate(1, kDate, kOther);
    const std::string authenticatedUnderKbOnly = statistics();

    startAgain();
    authenticate(2, kEarlier);
    layOutToday();
    authenticate();
    // Take back the KA authentication, then authenticate the same raw rows under KB; the result
    // must match the reference.
    EXPECT_EQ(RevertPeriod(ctx, lesson()), 3);
    authenticate(1, kDate, kOther);
    EXPECT_EQ(statistics(), authenticatedUnderKbOnly);
    EXPECT_EQ(dayCell("1001", kOther), 1);
    EXPECT_EQ(dayCell("1001", kSubject), kNone);
    EXPECT_EQ(summary("1003"), (Summary{kNone, kNone, kNone, kNone, kNone, kNone}));
    EXPECT_EQ(rate("1003"), "100.0");
}

TEST_P(RevertTest, AnotherLessonOfTheDayKeepsItsJudgements)
{
    authenticate(2, kEarlier);
    layOutToday();
    authenticate();
    addRaw("1001", "10:55:00", QString(""), 2, QStringLiteral("遅刻"), 3);
    addRaw("1002", "10:45:00", QString(""), 1, QString(""), 3);
    authenticate(3);

    // Only period 1 goes. Period 3 keeps 1001 late (2), 1002 present (1) and 1003 absent (0).
    // 1001's tally reads his earlier code 1, then his period-3 code 2, then 2/2.
    EXPECT_EQ(RevertPeriod(ctx, lesson(1)), 3);
    EXPECT_EQ(dayCell("1001", kSubject), 2);
    EXPECT_EQ(dayCell("1002", kSubject), 1);
    EXPECT_EQ(dayCell("1003", kSubject), 0);
    EXPECT_EQ(summary("1001"), (Summary{kNone, 1, 1, kNone, kNone, 2}));
    EXPECT_EQ(summary("1003"), (Summary{1, kNone, kNone, kNone, kNone, 0}));
    EXPECT_EQ(subjectCell(kSubject), 1);
    EXPECT_EQ(lessonList(), (QStringList{"26/06/122", "26/06/153"}));
    EXPECT_EQ(tally("1001", 2), "1|2 2/2");
}

TEST_P(RevertTest, AFailureMidwayLeavesTheLessonAuthenticated)
{
    authenticate(2, kEarlier);
    layOutToday();
    authenticate();
    const std::string before = statistics();
    // Makes inserting 1002's raw row fail during the take-back; the authenticated rows, the empty
    // raw table and the statistics must all stay as they were.
    failOnInsert(ctx.attendance, "出席データ", "Sgno", "1002", "no_raw_1002");
    EXPECT_ANY_THROW(RevertPeriod(ctx, lesson()));
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE Sdate = '26/06/15'"), 3);
    EXPECT_EQ(rawRows(), 0);
    EXPECT_EQ(statistics(), before);
    // Today's period 2 has no authenticated rows, so there is nothing to take back and the count
    // is 0.
    EXPECT_EQ(RevertPeriod(ctx, lesson(2)), 0) << "a lesson without rows";
}

VELMORA_ON_BOTH_ENGINES(RevertTest);
