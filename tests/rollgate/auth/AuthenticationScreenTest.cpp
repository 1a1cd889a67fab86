/*
 * Tests of the authentication screen's routines, run without a window. ListLessonTouches builds
 * one lesson's rows, with names, judgements and row states, in entry-time or card order.
 * CheckLatenessLimit and ParseLateStart check the two boxes. RejudgeWithLateStart and
 * ChangeLatenessLimit rewrite stored judgements, and DeletePeriodTouches clears a period. Each
 * case seeds the attendance and master databases in the fixture's ctx with addStudent and addRaw,
 * calls one routine, and reads the outcome back through rawCell or the fixture's value and count.
 */
#include "common/SubjectPicker.h"
#include "AuthFixture.h"
#include "common/FolderMemory.h"
#include "common/Judgement.h"
#include "routines/AuthenticationScreen.h"

using namespace rollgate;

class AuthenticationScreen : public AuthTest {
protected:
    // Reads one column of one raw row, found by card, the fixture date kDate, the period and the
    // subject. The column name is spliced into the statement with arg, so it must be a plain
    // column name; only the keys are bound.
    QVariant rawCell(const QString& card, const QString& columnName, int period = 1, const QString& subject = kSubject)
    {
        return value(ctx.attendance,
                     QStringLiteral("SELECT %1 FROM 出席データ WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?")
                         .arg(columnName),
                     {card, kDate, period, subject});
    }
};

TEST_P(AuthenticationScreen, ListsTheLessonInEitherOrderWithNamesAndRowStates)
{
    addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
    // The third argument "99" makes 1002 a teacher. Below, its row is listed as Teacher with a
    // blank judgement, although its raw row carries 遅刻.
    addStudent(QStringLiteral("1002"), QStringLiteral("先生"), QStringLiteral("99"));
    addStudent(QStringLiteral("1004"), QStringLiteral("石田"));
    // 3003 has no student row, so it is listed as UnknownCard under the placeholder name.
    addRaw(QStringLiteral("3003"), QStringLiteral("08:40:00"), {}, 2, QStringLiteral("遅刻"));
    addRaw(QStringLiteral("1002"), QStringLiteral("08:45:00"), {}, 2, QStringLiteral("遅刻"));
    addRaw(QStringLiteral("1001"), QStringLiteral("08:45:00"), QStringLiteral("09:20:00"), 1, QString(""));
    addRaw(QStringLiteral("1004"), QStringLiteral("09:10:00"), {}, 0, QStringLiteral("欠席"));
    addRaw(QStringLiteral("1005"), QStringLiteral("08:30:00"), {}, 1, QString(""), 2); // another period

    const auto byTime = ListLessonTouches(ctx, lesson(), TouchOrder::ByEntryTime);
    ASSERT_TRUE(byTime);
    QStringList cards;
    for (const auto& row : byTime->rows)
        cards << row.cardNo;
    // 1001 and 1002 both enter at 08:45. 1002 was added first yet follows 1001, so equal entry
    // times are listed in card order.
    EXPECT_EQ(cards, (QStringList{"3003", "1001", "1002", "1004"}));
    EXPECT_EQ(byTime->date, kDate);
    EXPECT_EQ(byTime->period, 1);
    EXPECT_EQ(byTime->subject, kSubject);
    EXPECT_EQ(byTime->subjectItem, QStringLiteral("KA-国語"));
    EXPECT_FALSE(byTime->timeless);

    const auto& unknown = byTime->rows[0];
    EXPECT_EQ(unknown.name, QStringLiteral("＊＊　＊＊"));
    EXPECT_EQ(unknown.judgementText, QStringLiteral("遅刻"));
    EXPECT_EQ(unknown.state, TouchRowState::UnknownCard);
    // 1001 has code 1 and an exit time, so it is a Plain row. 1004, judged 0 (欠席), becomes
    // Flagged.
    EXPECT_EQ(byTime->rows[1].state, TouchRowState::Plain);
    EXPECT_EQ(byTime->rows[1].exitTime, QStringLiteral("09:20:00"));
    EXPECT_EQ(byTime->rows[2].state, TouchRowState::Teacher);
    EXPECT_EQ(byTime->rows[2].judgementText, QString());
    EXPECT_EQ(byTime->rows[3].state, TouchRowState::Flagged);
    EXPECT_EQ(byTime->rows[3].name, QStringLiteral("石田"));

    const auto byCard = ListLessonTouches(ctx, lesson(), TouchOrder::ByCardNo);
    ASSERT_TRUE(byCard);
    cards.clear();
    for (const auto& row : byCard->rows)
        cards << row.cardNo;
    EXPECT_EQ(cards, (QStringList{"1001", "1002", "1004", "3003"}));

    // No row is stored for period 3, so the result tests false.
    EXPECT_FALSE(ListLessonTouches(ctx, lesson(3), TouchOrder::ByEntryTime));
}

TEST_P(AuthenticationScreen, UnknownSubjectAndTimelessLesson)
{
    // The empty entry time marks the lesson timeless. ZZ is not in the subject master, so the
    // subject item shows the placeholder.
    addRaw(QStringLiteral("1001"), QString(""), {}, 1, QString(""), 1, QStringLiteral("ZZ"));
    const auto touches = ListLessonTouches(ctx, lesson(1, QStringLiteral("ZZ")), TouchOrder::ByEntryTime);
    ASSERT_TRUE(touches);
    EXPECT_EQ(touches->subjectItem, QStringLiteral("＊＊＊＊＊＊"));
    EXPECT_TRUE(touches->timeless);
    EXPECT_EQ(common::LoadSubjectMasterList(ctx.master), QStringList{QStringLiteral("KA-国語")});
    // The code is the text before the first dash: "KA-国語-2" gives "KA".
    EXPECT_EQ(common::subjectCodeOf(QStringLiteral("KA-国語-2")), QStringLiteral("KA"));
}

TEST(LatenessLimit, WholeMinutesFromZeroToFiftyNine)
{
    // Only whole minutes from 0 to 59 pass. Signs, fractions, letters and the empty text are
    // NotMinutes, and 60 is TooLarge.
    const std::pair<const char*, LimitCheck> cases[] = {
        {"abc", LimitCheck::NotMinutes}, {"-1", LimitCheck::NotMinutes}, {"1.5", LimitCheck::NotMinutes},
        {"", LimitCheck::NotMinutes},    {"60", LimitCheck::TooLarge},   {"59", LimitCheck::Valid},
        {"0", LimitCheck::Valid},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CheckLatenessLimit(QString::fromUtf8(text)), expected) << text;
    int minutes = -1;
    // When the text is valid, the optional pointer receives the parsed minutes.
    CheckLatenessLimit(QStringLiteral("25"), &minutes);
    EXPECT_EQ(minutes, 25);
    // The empty text, the zero time and text that is no time all give no late start. "9:05" is
    // taken without seconds.
    EXPECT_FALSE(ParseLateStart(QString()));
    EXPECT_FALSE(ParseLateStart(QStringLiteral("0:00:00")));
    EXPECT_FALSE(ParseLateStart(QStringLiteral("abc")));
    EXPECT_EQ(ParseLateStart(QStringLiteral("9:05")), QTime(9, 5));
}

// The late start moves the present/late boundary; the limit counts from the period's start. Every
// subject of the date and period is re-judged; left-early rows and rows without a judgement stay.
TEST_P(AuthenticationScreen, LateStartRejudgesEverySubjectOfThePeriod)
{
    // With the period starting at 9:00 and a limit of 30, the absence boundary is 9:30. With late
    // start 9:05: A at 09:03 is present, B at exactly 09:05 is late, C at 09:29:59 is late, and D
    // at exactly 09:30 is absent. With late start 9:40, A to D all fall before it and are present,
    // while F at 09:41 stays absent.
    ctx.periods.start[1] = QTime(9, 0);
    struct Row {
        const char* card;
        const char* entry;
        QVariant before;
        QVariant afterEarlyLate; // late start 9:05, limit 30
        QVariant afterLateLate;  // late start 9:40, limit 30
    };
    const Row rows[] = {
        {"A", "09:03:00", 2, 1, 1},  {"B", "09:05:00", 1, 2, 1},  {"C", "09:29:59", 1, 2, 1},
        {"D", "09:30:00", 1, 0, 1},  {"E", "09:20:00", 3, 3, 3},  {"F", "09:41:00", 4, 0, 0},
        {"G", "09:00:00", QVariant(), QVariant(), QVariant()},
    };
    for (const QTime& late : {QTime(9, 5), QTime(9, 40)}) {
        SCOPED_TRACE(late.toString().toStdString());
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
        for (const Row& row : rows)
            addRaw(row.card, row.entry, {}, row.before, QString(""), 1, row.card == QStringLiteral("C") ? "KB" : kSubject);
        addRaw(QStringLiteral("Z"), QStringLiteral("09:45:00"), {}, 1, QString(""), 2);

        // 7 is every period-1 row, A to G, the unchanged E and G included. Z of period 2 is not
        // counted.
        EXPECT_EQ(RejudgeWithLateStart(ctx, kDate, 1, late, 30), 7);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.card);
            const QVariant expected = late == QTime(9, 5) ? row.afterEarlyLate : row.afterLateLate;
            const QVariant code =
                rawCell(row.card, QStringLiteral("Shantei"), 1, row.card == QStringLiteral("C") ? "KB" : kSubject);
            if (!expected.isValid()) {
                EXPECT_TRUE(code.isNull());
                continue;
            }
            EXPECT_EQ(code.toInt(), expected.toInt());
            // E keeps the empty text it was stored with, so its ShanteiN is not compared with
            // judgementText(3).
            if (expected.toInt() != 3) {
                EXPECT_EQ(rawCell(row.card, QStringLiteral("ShanteiN"), 1,
                                  row.card == QStringLiteral("C") ? "KB" : kSubject)
                              .toString(),
                          common::judgementText(expected.toInt()));
            }
        }
        EXPECT_EQ(rawCell(QStringLiteral("Z"), QStringLiteral("Shantei"), 2).toInt(), 1);
    }
}

TEST_P(AuthenticationScreen, NewLimitIsRememberedAndRejudgesWithTheLateStart)
{
    ctx.periods.start[1] = QTime(9, 0);
    addRaw(QStringLiteral("A"), QStringLiteral("09:04:00"), {}, 2, QStringLiteral("遅刻"));
    addRaw(QStringLiteral("B"), QStringLiteral("09:12:00"), {}, 2, QStringLiteral("遅刻"));
    // Limit 10 with late start 09:05: A at 09:04 comes before the late start and is present (1). B
    // at 09:12 passes 9:00 + 10 and becomes absent, with its text rewritten.
    ChangeLatenessLimit(ctx, kDate, 1, 10, QStringLiteral("09:05:00"));
    EXPECT_EQ(common::savedValue(ctx.master, common::LatenessLimit), QStringLiteral("10"));
    EXPECT_EQ(rawCell(QStringLiteral("A"), QStringLiteral("Shantei")).toInt(), 1);
    EXPECT_EQ(rawCell(QStringLiteral("B"), QStringLiteral("Shantei")).toInt(), 0);
    EXPECT_EQ(rawCell(QStringLiteral("B"), QStringLiteral("ShanteiN")).toString(), QStringLiteral("欠席"));
}

TEST_P(AuthenticationScreen, DeletionTakesEverySubjectOfTheDateAndPeriod)
{
    addRaw(QStringLiteral("A"), QStringLiteral("08:45:00"), {}, 1, QString(""));
    addRaw(QStringLiteral("B"), QStringLiteral("08:45:00"), {}, 1, QString(""), 1, QStringLiteral("KB"));
    addRaw(QStringLiteral("C"), QStringLiteral("09:45:00"), {}, 1, QString(""), 2);
    // A (KA) and B (KB) of period 1 both go; C of period 2 stays.
    DeletePeriodTouches(ctx, kDate, 1);
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ WHERE Sjigen = 1")), 0);
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ WHERE Sjigen = 2")), 1);
}

VELMORA_ON_BOTH_ENGINES(AuthenticationScreen);
