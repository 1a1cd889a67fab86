#include "StatsTestSupport.h"

#include "platform/Database.h"

#include <algorithm>

namespace {
constexpr int N = StatsTest::kNone;
}

class AttendanceStatus : public StatsTest {
protected:
    // Number of day cells holding a value over all of a student's rows.
    int filledCells(const QString& gno)
    {
        QSqlQuery query = sql(ctx.attendance,
                              QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ?").arg(common::stats::dayColumnList()),
                              {gno});
        int filled = 0;
        while (query.next())
            for (const auto& c : common::stats::readDayCells(query))
                filled += c ? 1 : 0;
        return filled;
    }
    // The distinct window starts over both window tables.
    QStringList windowStarts()
    {
        QStringList starts;
        for (const QString& table : {QStringLiteral("出欠状況データ"), QStringLiteral("出欠状況科目ファイル")}) {
            QSqlQuery query = sql(ctx.attendance, QStringLiteral("SELECT DISTINCT Symd FROM %1").arg(table));
            while (query.next())
                if (!starts.contains(query.value(0).toString()))
                    starts << query.value(0).toString();
        }
        return starts;
    }
};

TEST_P(AttendanceStatus, FirstJudgementOfNewSubjectAndStudent)
{
    struct Case {
        QVariant code;
        std::array<int, 6> summary;
        QString rate;
        int renzoku;
        QString slot;
        int scnt;
    };
    const Case cases[] = {
        {0, {1, N, N, N, N, 0}, "0.0", 31, "0", 0},
        {1, {N, 1, N, N, N, 2}, "100.0", 0, "1", 1},
        {2, {N, 1, 1, N, N, 2}, "100.0", 0, "2", 1},
        {3, {N, 1, N, 1, N, 2}, "100.0", 0, "3", 1},
        {4, {N, 1, N, N, 1, 2}, "100.0", 0, "4", 1},
        {QStringLiteral("2"), {N, 1, 1, N, N, 2}, "100.0", 0, "2", 1}, // a code held as text
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toString().toStdString());
        const QString gno = QStringLiteral("G%1").arg(++i);
        const QString kamoku = QStringLiteral("20%1").arg(i);
        apply(gno, day(0), 3, c.code, kamoku);

        EXPECT_EQ(cell(gno, kamoku, 31), common::stats::cellValue(c.code).value());
        EXPECT_EQ(subjectCell(kamoku, 31), 1);
        EXPECT_EQ(summary(gno, 31), c.summary);
        EXPECT_EQ(summaryColumn(gno, "SGsur").toString(), c.rate);
        EXPECT_EQ(summaryColumn(gno, "renzoku").toInt(), c.renzoku);
        EXPECT_EQ(filledCells(gno), 1 + 6 - std::count(c.summary.begin(), c.summary.end(), N));
        EXPECT_EQ(rows("出欠状況データ", "gno = ?", {gno}), 7);
        EXPECT_EQ(lessonList(kamoku), QStringList{day(0) + "3"});
        EXPECT_EQ(tally(gno, 2, kamoku), (Tally{{c.slot, ""}, 1, c.scnt}));
    }
    EXPECT_EQ(windowStarts(), QStringList{"24/04/20"});
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(AttendanceStatus, WindowCoversTheThirtyOneDaysEndingToday)
{
    struct Case {
        int offset;
        int index; // N: outside the window
    };
    const Case cases[] = {{0, 31}, {-30, 1}, {-15, 16}, {-31, N}, {1, N}, {-400, N}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const QString gno = QStringLiteral("G%1").arg(++i);
        const QString kamoku = QStringLiteral("30%1").arg(i);
        apply(gno, day(c.offset), 1, 1, kamoku);
        if (c.index == N) {
            EXPECT_EQ(rows("出欠状況データ", "gno = ?", {gno}), 0);
            EXPECT_EQ(rows("出欠状況科目ファイル", "Jkamoku = ?", {kamoku}), 0);
        } else {
            EXPECT_EQ(cell(gno, kamoku, c.index), 1);
            EXPECT_EQ(subjectCell(kamoku, c.index), 1);
            EXPECT_EQ(summary(gno, c.index)[5], 2);
        }
        // The tallies follow every lesson, whatever its date.
        EXPECT_EQ(tally(gno, 1, kamoku), (Tally{{"1"}, 1, 1}));
    }
}

TEST_P(AttendanceStatus, LessonsOfOneDay)
{
    // A second lesson of the subject on the same day replaces the first in the cell and in the counts.
    apply("A", day(0), 1, 1);
    apply("A", day(0), 2, 0);
    EXPECT_EQ(cell("A", subject, 31), 0);
    EXPECT_EQ(summary("A", 31), (std::array<int, 6>{1, N, N, N, N, 0}));
    EXPECT_EQ(summaryColumn("A", "SGsur").toString(), "0.0");
    EXPECT_EQ(lessonList(), (QStringList{day(0) + "1", day(0) + "2"}));
    EXPECT_EQ(tally("A", 2), (Tally{{"1", "0"}, 2, 1}));

    // Another subject the same day: partly present.
    apply("A", day(0), 3, 2, "2002");
    EXPECT_EQ(summary("A", 31), (std::array<int, 6>{1, 1, 1, N, N, 1}));
    EXPECT_EQ(summaryColumn("A", "SGsur").toString(), "50.0");

    // Applying the same judgement again changes no count; 2 where 1 was moves the late count only.
    apply("A", day(0), 3, 2, "2002");
    EXPECT_EQ(summary("A", 31), (std::array<int, 6>{1, 1, 1, N, N, 1}));
    apply("B", day(-1), 1, 1);
    apply("B", day(-1), 1, 2);
    EXPECT_EQ(summary("B", 30), (std::array<int, 6>{N, 1, 1, N, N, 2}));
    EXPECT_EQ(tally("B", 3), (Tally{{"2", "", ""}, 3, 1}));
}

TEST_P(AttendanceStatus, ChangedJudgementMovesTheDayCountsOfAMixedDay)
{
    // Two subjects on one day; the second one's judgement changes and is then withdrawn, and each time the
    // old code leaves the counts and the new one enters them.
    apply("A", day(0), 1, 1, "2001");
    apply("A", day(0), 2, 0, "2002");
    EXPECT_EQ(summary("A", 31), (std::array<int, 6>{1, 1, N, N, N, 1}));
    apply("A", day(0), 2, 4, "2002");
    EXPECT_EQ(summary("A", 31), (std::array<int, 6>{N, 2, N, N, 1, 2}));
    apply("A", day(0), 2, 3, "2002");
    EXPECT_EQ(summary("A", 31), (std::array<int, 6>{N, 2, N, 1, N, 2}));
    withdraw("A", day(0), 2, 3, "2002");
    EXPECT_EQ(summary("A", 31), (std::array<int, 6>{1, 1, N, N, N, 1}));
    withdraw("A", day(0), 1, 1, "2001");
    EXPECT_EQ(summary("A", 31), (std::array<int, 6>{2, N, N, N, N, 0}));
    EXPECT_EQ(summaryColumn("A", "SGsur").toString(), "0.0");
    EXPECT_EQ(summaryColumn("A", "renzoku").toInt(), 31);
}

TEST_P(AttendanceStatus, WithdrawAfterApply)
{
    apply("A", day(-1), 1, 2);
    apply("B", day(-1), 1, 1);
    withdraw("A", day(-1), 1, 2);

    // The withdrawn lesson counts as an absence in the day window.
    EXPECT_EQ(cell("A", subject, 30), 0);
    EXPECT_EQ(summary("A", 30), (std::array<int, 6>{1, N, N, N, N, 0}));
    EXPECT_EQ(summaryColumn("A", "SGsur").toString(), "0.0");
    EXPECT_EQ(summaryColumn("A", "renzoku").toInt(), 31);
    EXPECT_EQ(tally("A", 1), (Tally{{""}, 1, 0}));
    EXPECT_EQ(lessonList(), QStringList{day(-1) + "1"}); // B still holds a judgement

    // A second withdrawal finds nothing left to take back.
    withdraw("A", day(-1), 1, 2);
    EXPECT_EQ(tally("A", 1), (Tally{{""}, 1, 0}));
    EXPECT_EQ(summary("A", 30), (std::array<int, 6>{1, N, N, N, N, 0}));

    // The last withdrawal takes the lesson off the list.
    withdraw("B", day(-1), 1, 1);
    EXPECT_EQ(lessonList(), QStringList{});
    EXPECT_EQ(tally("A", 1), (Tally{{""}, 0, 0}));
    EXPECT_EQ(tally("B", 1), (Tally{{""}, 0, 0}));
    EXPECT_EQ(summary("B", 30), (std::array<int, 6>{1, N, N, N, N, 0}));

    // A withdrawal for a student never judged still counts the day absent.
    withdraw("C", day(0), 2, 1);
    EXPECT_EQ(summary("C", 31), (std::array<int, 6>{1, N, N, N, N, 0}));
    EXPECT_EQ(lessonList(), QStringList{});
}

TEST_P(AttendanceStatus, EmptyJudgementClearsTheDay)
{
    apply("A", day(0), 1, 1);
    apply("A", day(0), 1, QVariant());
    EXPECT_EQ(cell("A", subject, 31), N);
    EXPECT_EQ(summary("A", 31), (std::array<int, 6>{N, N, N, N, N, N}));
    // Nothing left to divide by: the rate keeps its last value.
    EXPECT_EQ(summaryColumn("A", "SGsur").toString(), "100.0");
    EXPECT_EQ(summaryColumn("A", "renzoku").toInt(), 31);
    EXPECT_EQ(lessonList(), QStringList{});
    EXPECT_EQ(tally("A", 1), (Tally{{""}, 0, 0}));
}

TEST_P(AttendanceStatus, WindowShiftOfSeveralDays)
{
    apply("A", day(0), 1, 1);
    apply("B", day(-2), 1, 0);
    EXPECT_EQ(summaryColumn("A", "renzoku").toInt(), 0);

    setToday(today.addDays(3));
    apply("C", day(3), 1, 2, "2002");

    EXPECT_EQ(windowStarts(), QStringList{"24/04/23"});
    EXPECT_EQ(cell("A", subject, 28), 1);
    EXPECT_EQ(cell("A", subject, 31), N);
    EXPECT_EQ(cell("B", subject, 26), 0);
    EXPECT_EQ(subjectCell(subject, 28), 1);
    EXPECT_EQ(subjectCell(subject, 26), 1);
    EXPECT_EQ(subjectCell("2002", 31), 1);
    EXPECT_EQ(summary("A", 28), (std::array<int, 6>{N, 1, N, N, N, 2}));
    // The shift zeroes every rate until the student's next update; the run stays as it was.
    EXPECT_EQ(summaryColumn("A", "SGsur").toString(), "0");
    EXPECT_EQ(summaryColumn("A", "renzoku").toInt(), 0);
    EXPECT_EQ(summaryColumn("C", "SGsur").toString(), "100.0");

    apply("A", day(3), 2, 0);
    EXPECT_EQ(summaryColumn("A", "SGsur").toString(), "50.0");
    EXPECT_EQ(summaryColumn("A", "renzoku").toInt(), 3);

    // More than 30 days later nothing of the old window is left.
    setToday(today.addDays(40));
    apply("D", day(40), 1, 1, "2002");
    EXPECT_EQ(windowStarts(), QStringList{"24/05/30"});
    EXPECT_EQ(filledCells("A"), 0);
    EXPECT_EQ(filledCells("B"), 0);
    EXPECT_EQ(filledCells("C"), 0);
    EXPECT_EQ(rows("出欠状況科目ファイル", "S31 IS NOT NULL"), 1);
}

TEST_P(AttendanceStatus, NewSubjectJoinsTheOthersOnOneStart)
{
    apply("A", day(0), 1, 1);
    setToday(today.addDays(2));
    // The new subject has no window row to measure on; the other rows are moved before it is added.
    apply("A", day(2), 1, 1, "2002");
    EXPECT_EQ(windowStarts(), QStringList{"24/04/22"});
    EXPECT_EQ(cell("A", subject, 29), 1);
    EXPECT_EQ(subjectCell(subject, 29), 1);
    EXPECT_EQ(summary("A", 29), (std::array<int, 6>{N, 1, N, N, N, 2}));
    EXPECT_EQ(summary("A", 31), (std::array<int, 6>{N, 1, N, N, N, 2}));
    EXPECT_EQ(summaryColumn("A", "SGsur").toString(), "100.0");
}

TEST_P(AttendanceStatus, LaterStoredStartIsKept)
{
    // A window that ends five days from now (as a rebuild for a later day, or a PC whose clock runs ahead,
    // leaves it): an update today places its cell on that window and moves nothing.
    setToday(today.addDays(5));
    apply("A", day(5), 1, 1);
    setToday(today);
    apply("B", day(0), 1, 2);
    EXPECT_EQ(windowStarts(), QStringList{"24/04/25"});
    EXPECT_EQ(cell("A", subject, 31), 1);
    EXPECT_EQ(cell("B", subject, 26), 2);
    EXPECT_EQ(subjectCell(subject, 26), 1);
    EXPECT_EQ(summary("B", 26), (std::array<int, 6>{N, 1, 1, N, N, 2}));
    // A day before that window's start, or after today although inside it: tallies only.
    apply("C", day(-28), 1, 1);
    EXPECT_EQ(rows("出欠状況データ", "gno = ?", {"C"}), 0);
    EXPECT_EQ(tally("C", 3).scnt, 1);
    apply("D", day(2), 1, 1);
    EXPECT_EQ(rows("出欠状況データ", "gno = ?", {"D"}), 0);
    EXPECT_EQ(subjectCell(subject, 28), N);
    EXPECT_EQ(tally("D", 4).jcnt, 4);
}

TEST_P(AttendanceStatus, RebuildStartInDateFormIsKept)
{
    apply("A", day(-1), 1, 1);
    // The rebuild stores its start as a date.
    sql(ctx.attendance, "UPDATE 出欠状況データ SET Symd = '2024-04-20'");
    sql(ctx.attendance, "UPDATE 出欠状況科目ファイル SET Symd = '2024-04-20'");
    apply("B", day(0), 1, 1, "2002");
    EXPECT_EQ(windowStarts(), QStringList{"2024-04-20"});
    EXPECT_EQ(cell("A", subject, 30), 1);
    EXPECT_EQ(cell("B", "2002", 31), 1);

    // A rebuild row for a registration carries no start: the next shift gives it the common one.
    sql(ctx.attendance, "INSERT INTO 出欠状況データ (gno, kamoku, S30) VALUES ('R', ?, 0)", {subject});
    setToday(today.addDays(1));
    apply("A", day(1), 1, 1);
    EXPECT_EQ(windowStarts(), QStringList{"24/04/21"});
    EXPECT_EQ(cell("R", subject, 29), 0);
}

TEST_P(AttendanceStatus, NewStudentJudgedOnDayThirtyIsAbsentOnDayThirtyOne)
{
    apply("A", day(0), 1, 1); // the subject had a lesson on day 31
    apply("B", day(-1), 1, 1);
    EXPECT_EQ(cell("B", subject, 31), 0);
    EXPECT_EQ(summary("B", 31), (std::array<int, 6>{1, N, N, N, N, 0}));
    EXPECT_EQ(summary("B", 30), (std::array<int, 6>{N, 1, N, N, N, 2}));
    EXPECT_EQ(summaryColumn("B", "SGsur").toString(), "50.0");
    EXPECT_EQ(summaryColumn("B", "renzoku").toInt(), 1);

    // Judged on an earlier day: no day is filled.
    apply("C", day(-2), 1, 1);
    EXPECT_EQ(cell("C", subject, 31), N);
    EXPECT_EQ(summary("C", 31), (std::array<int, 6>{N, N, N, N, N, N}));
}

TEST_P(AttendanceStatus, SummaryRowsOutOfOrderStopTheUpdate)
{
    apply("A", day(0), 1, 1);
    sql(ctx.attendance, "INSERT INTO 出欠状況データ (gno, kamoku, Symd) VALUES ('A', '99990', '24/04/20')");
    apply("A", day(0), 2, 2);
    EXPECT_EQ(dialogs.messages, QStringList{"error 0001"});
    // The tallies are not touched.
    EXPECT_EQ(lessonList(), QStringList{day(0) + "1"});
    EXPECT_EQ(tally("A", 2), (Tally{{"1", ""}, 1, 1}));
}

TEST_P(AttendanceStatus, RunsInsideTheCallersTransaction)
{
    {
        platform::SqlTransaction transaction(ctx.attendance);
        apply("A", day(0), 1, 1);
        apply("B", day(-40), 1, 0);
        // Left without commit: everything goes back.
    }
    EXPECT_EQ(rows("出欠状況データ"), 0);
    EXPECT_EQ(rows("出欠状況科目ファイル"), 0);
    EXPECT_EQ(rows("科目別出欠状況データ"), 0);
}

TEST_P(AttendanceStatus, LessonListOrderInsertionAndRemoval)
{
    apply("A", day(-3), 1, 1);
    apply("B", day(-3), 1, 0);
    apply("A", day(-1), 2, 0); // appended
    apply("A", day(-2), 1, 2); // inserted before it
    apply("A", day(-1), 1, 4); // same date, earlier period
    EXPECT_EQ(lessonList(), (QStringList{day(-3) + "1", day(-2) + "1", day(-1) + "1", day(-1) + "2"}));
    EXPECT_EQ(tally("A", 5), (Tally{{"1", "2", "4", "0", ""}, 4, 3}));
    EXPECT_EQ(tally("B", 5), (Tally{{"0", "", "", "", ""}, 4, 0}));

    // The last judgement of a lesson withdrawn: later lessons move down with their periods.
    withdraw("A", day(-2), 1, 2);
    EXPECT_EQ(lessonList(), (QStringList{day(-3) + "1", day(-1) + "1", day(-1) + "2"}));
    EXPECT_EQ(tally("A", 4), (Tally{{"1", "4", "0", ""}, 3, 2}));
    EXPECT_EQ(tally("B", 4), (Tally{{"0", "", "", ""}, 3, 0}));

    // Changing judgements: 1 to 2 keeps scnt, 2 to 0 lowers it, empty to 3 raises it.
    apply("A", day(-3), 1, 2);
    EXPECT_EQ(tally("A", 3).scnt, 2);
    apply("A", day(-3), 1, 0);
    EXPECT_EQ(tally("A", 3).scnt, 1);
    apply("B", day(-1), 1, 3);
    EXPECT_EQ(tally("B", 3), (Tally{{"0", "3", ""}, 3, 1}));

    // Withdrawing a lesson that is not listed changes nothing.
    withdraw("A", day(-10), 1, 1);
    EXPECT_EQ(lessonList(), (QStringList{day(-3) + "1", day(-1) + "1", day(-1) + "2"}));
    EXPECT_EQ(tally("A", 4), (Tally{{"0", "4", "0", ""}, 3, 1}));
}

TEST_P(AttendanceStatus, RefusesWhatIsNoJudgement)
{
    QVariant judgement = QStringLiteral("7");
    EXPECT_THROW(tell(common::UpdateAttendanceStatus(ctx.attendance, common::StatusUpdateMode::ApplyJudgement, "A",
                                                     subject, day(0), 1, judgement)),
                 platform::Failure);
    QVariant present = 1;
    EXPECT_THROW(tell(common::UpdateAttendanceStatus(ctx.attendance, common::StatusUpdateMode::ApplyJudgement, "A",
                                                     subject, "24/02/30", 1, present)),
                 platform::Failure);
    EXPECT_EQ(rows("科目別出欠状況データ"), 0);
}

VELMORA_ON_BOTH_ENGINES(AttendanceStatus);
