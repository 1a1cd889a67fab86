#include "DayrollFixture.h"
#include "SchoolHistory.h"
#include "platform/Values.h"
#include "routines/AbsenceList.h"
#include "routines/AttendanceCorrection.h"
#include "routines/LessonRevert.h"

using namespace dayroll;
using history::HistoryLesson;

// Judgements taken back by 削除 or 戻す, against a school where they never happened: the statistics and
// absentwatch's list must be the same.
class CardTracesTest : public DayrollTest {
protected:
    void emptyTheAttendance()
    {
        for (const char* table : {"出欠状況データ", "出欠状況科目ファイル", "科目別出欠状況データ", "出席認証データ", "出席データ",
                                  "履修データ"})
            sql(ctx.attendance, QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
    }
    std::string absentees()
    {
        QStringList lines;
        for (const absentwatch::AbsenceRow& row : absentwatch::LoadAbsenceList(ctx, absentwatch::kLowestThreshold))
            lines << row.values().join(QLatin1Char(' '));
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    // The statistics and absentwatch's list as they are, against the school authenticated afresh.
    void expectTheStatisticsOfASchoolWithoutIt()
    {
        const std::string takenBack = statistics(false);
        const std::string listed = absentees();
        authenticateAfresh();
        EXPECT_EQ(takenBack, statistics(false));
        EXPECT_EQ(listed, absentees());
    }

    // The history played with the touch of card (戻す: the lesson) taken back at the end, against the history
    // played without it. Returns absentwatch's list of the school where it was taken back.
    std::string takeBackAgainstTheSchoolWithoutIt(const std::vector<HistoryLesson>& lessons, const HistoryLesson& lesson,
                                                 const QString& card = {})
    {
        const history::TwoSchools schools =
            history::takeBackAgainstTheSchoolWithoutIt(ctx, lessons, lesson, card, QDate(2026, 6, 15));
        for (const std::string& difference : history::unexplainedDifferences(schools.takenBack, schools.without))
            ADD_FAILURE() << difference;
        QStringList listed;
        for (const auto& [student, line] : schools.takenBack.absentees)
            listed << line;
        return listed.join(QLatin1Char('\n')).toStdString();
    }
};

// A card's touch of today's first lesson of KA taken back. KA also had a lesson on 26/06/03 and KB one on
// 26/06/10, with 1001 (registered for both) present at each.
TEST_P(CardTracesTest, ATouchTakenBackLeavesTheStatisticsOfASchoolWithoutIt)
{
    enum class Registered { ForTheSubject, ForAnotherOnly, ForNothing };
    const struct {
        const char* name;
        Registered registered;
    } registrations[] = {
        {"registered for KA", Registered::ForTheSubject},
        {"registered for KB only", Registered::ForAnotherOnly},
        {"registered for nothing", Registered::ForNothing},
    };
    addStudent("1001", QStringLiteral("青木"));
    addStudent("1004", QStringLiteral("江藤"));
    for (const auto& registration : registrations)
        for (const bool atKb : {false, true})           // 1004 at KB's lesson
            for (const bool laterLesson : {false, true}) // 1004 also at KA's period 3 today
                for (const bool reverted : {false, true}) {
                    SCOPED_TRACE(std::string(registration.name) + (atKb ? ", at KB" : "") +
                                 (laterLesson ? ", later lesson" : "") + (reverted ? ", 戻す" : ", 削除"));
                    emptyTheAttendance();
                    registerFor("1001");
                    registerFor("1001", kOther);
                    if (registration.registered == Registered::ForTheSubject)
                        registerFor("1004");
                    if (registration.registered == Registered::ForAnotherOnly)
                        registerFor("1004", kOther);
                    addRaw("1001", "08:45:00", QString(""), 1, QString(""), 1, "26/06/03");
                    authenticate(1, "26/06/03");
                    addRaw("1001", "08:45:00", QString(""), 1, QString(""), 1, "26/06/10");
                    if (atKb)
                        addRaw("1004", "08:46:00", QString(""), 1, QString(""), 1, "26/06/10");
                    authenticate(1, "26/06/10", kOther);
                    addRaw("1001", "08:45:00", QString(""), 1, QString(""));
                    addRaw("1004", "08:47:00", QString(""), 1, QString(""));
                    authenticate();
                    if (laterLesson) {
                        addRaw("1001", "10:45:00", QString(""), 1, QString(""), 3);
                        addRaw("1004", "10:55:00", QString(""), 2, QStringLiteral("遅刻"), 3);
                        authenticate(3);
                    }

                    if (reverted)
                        ASSERT_EQ(RevertPeriod(ctx, lesson()), 2);
                    else
                        ASSERT_TRUE(DeleteAttendanceRow(ctx, lesson(), "1004"));
                    expectTheStatisticsOfASchoolWithoutIt();
                }
}

// KA's only lesson of the window, today's, loses its last student's row: 1005, registered for KA and never
// there, was counted absent in it, and has no summary rows (nor a run of absent days) where the lesson never
// happened, unless another lesson brought them: KB's lesson of 26/06/10, where he was, or KA's lesson of
// 26/05/01, before the window, where he was counted absent as well (authenticated that day, 1001 present):
// absentwatch then lists him, as it does where the lesson taken back never happened.
TEST_P(CardTracesTest, AStudentCountedAbsentInTheLessonTakenBackKeepsOnlyWhatAnotherLessonBrought)
{
    addStudent("1001", QStringLiteral("青木"));
    addStudent("1005", QStringLiteral("小野"));
    registerFor("1001");
    registerFor("1005");
    const HistoryLesson today{kDate, 1, kSubject, QDate(2026, 6, 15), {{"1001", "08:45:00", ""}}};
    for (const bool atKb : {false, true})
        for (const bool earlierLesson : {false, true})
            for (const bool reverted : {false, true}) {
                SCOPED_TRACE(std::string(atKb ? "at KB" : "nowhere") + (earlierLesson ? ", earlier lesson" : "") +
                             (reverted ? ", 戻す" : ", 削除"));
                std::vector<HistoryLesson> lessons;
                if (earlierLesson)
                    lessons.push_back({"26/05/01", 1, kSubject, QDate(2026, 5, 1), {{"1001", "08:45:00", ""}}});
                if (atKb)
                    lessons.push_back({"26/06/10", 1, kOther, QDate(2026, 6, 10), {{"1005", "08:45:00", ""}}});
                lessons.push_back(today);
                const std::string listed =
                    takeBackAgainstTheSchoolWithoutIt(lessons, today, reverted ? QString() : QStringLiteral("1001"));
                // Absent since 26/05/01 where he was not at KB's lesson.
                EXPECT_EQ(listed.find("1005") != std::string::npos, earlierLesson && !atKb) << listed;
            }
}

// Named shapes of a history, each against the school where the touch or lesson taken back never happened.
// 1005 is registered for KB only, 1090 for nothing; 1001 for both.
TEST_P(CardTracesTest, ATakeBackForgetsOnlyWhatItBrought)
{
    addStudent("1001", QStringLiteral("青木"));
    addStudent("1005", QStringLiteral("小野"));
    addStudent("1090", QStringLiteral("聴講"));
    registerFor("1001");
    registerFor("1001", kOther);
    registerFor("1005", kOther);
    const QDate may15(2026, 5, 15), june14(2026, 6, 14), june15(2026, 6, 15);
    // KB's lesson of 26/05/15, now just outside the window: 1005 counted absent, so absentwatch lists him.
    const HistoryLesson kbBeforeTheWindow{"26/05/15", 1, kOther, may15, {{"1001", "08:45:00", ""}}};
    const HistoryLesson kaWithAWrongRoomTouch{kDate, 1, kSubject, june15, {{"1001", "08:45:00", ""}, {"1005", "08:46:00", ""}}};
    const HistoryLesson kbInTheWindow{kDate, 2, kOther, june15, {{"1001", "09:45:00", ""}}};
    // KA's lesson of 26/06/15 authenticated first, then 26/06/14's a day later: 1090, judged on the window's
    // last day but one while new to the summary rows, is given an absence on its last day.
    const HistoryLesson kaToday{kDate, 1, kSubject, june15, {{"1001", "08:45:00", ""}}};
    const HistoryLesson kaYesterday{"26/06/14", 1, kSubject, june15, {{"1001", "08:45:00", ""}, {"1090", "08:47:00", ""}}};
    const struct {
        const char* name;
        std::vector<HistoryLesson> lessons;
        HistoryLesson takenBack;
        QString card; // empty: 戻す of the lesson
        QString listed;
        bool isListed;
    } cases[] = {
        {"削除 of a wrong-room touch of a student an earlier lesson counted absent",
         {kbBeforeTheWindow, kaWithAWrongRoomTouch}, kaWithAWrongRoomTouch, "1005", "1005", true},
        {"戻す of a subject's only lesson in the window, its students counted absent at an earlier one",
         {kbBeforeTheWindow, kbInTheWindow}, kbInTheWindow, {}, "1005", true},
        {"戻す of the lesson whose judgement filled in an absence on the next day", {kaToday, kaYesterday}, kaYesterday,
         {}, "1090", false},
        {"削除 of the touch whose judgement filled in an absence on the next day", {kaToday, kaYesterday}, kaYesterday,
         "1090", "1090", false},
    };
    for (const auto& shape : cases) {
        SCOPED_TRACE(shape.name);
        const std::string listed = takeBackAgainstTheSchoolWithoutIt(shape.lessons, shape.takenBack, shape.card);
        EXPECT_EQ(listed.find(shape.listed.toStdString()) != std::string::npos, shape.isListed) << listed;
    }
}

VELMORA_ON_BOTH_ENGINES(CardTracesTest);
