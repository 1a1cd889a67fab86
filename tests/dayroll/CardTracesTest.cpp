#include "DayrollFixture.h"
#include "routines/AbsenceList.h"
#include "routines/AttendanceCorrection.h"
#include "routines/LessonRevert.h"

using namespace dayroll;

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
// there, was counted absent in it alone, and has no summary rows (nor a run of absent days) where the
// lesson never happened; at KB's lesson he keeps them. KA keeps no window, list or tally rows either, but
// for those of a lesson it had before the window (26/05/01, 1001 present).
TEST_P(CardTracesTest, AStudentCountedAbsentOnlyInTheLessonTakenBackKeepsNoRunOfAbsentDays)
{
    addStudent("1001", QStringLiteral("青木"));
    addStudent("1005", QStringLiteral("小野"));
    for (const bool atKb : {false, true})
        for (const bool earlierLesson : {false, true})
            for (const bool reverted : {false, true}) {
                SCOPED_TRACE(std::string(atKb ? "at KB" : "nowhere") + (earlierLesson ? ", earlier lesson" : "") +
                             (reverted ? ", 戻す" : ", 削除"));
                emptyTheAttendance();
                registerFor("1001");
                registerFor("1005");
                if (atKb) {
                    addRaw("1005", "08:45:00", QString(""), 1, QString(""), 1, "26/06/10");
                    authenticate(1, "26/06/10", kOther);
                }
                if (earlierLesson) {
                    addRaw("1001", "08:45:00", QString(""), 1, QString(""), 1, "26/05/01");
                    authenticate(1, "26/05/01");
                }
                addRaw("1001", "08:45:00", QString(""), 1, QString(""));
                authenticate();
                ASSERT_EQ(summary("1005")[0], 1) << "counted absent";

                if (reverted)
                    ASSERT_EQ(RevertPeriod(ctx, lesson()), 1);
                else
                    ASSERT_TRUE(DeleteAttendanceRow(ctx, lesson(), "1001"));
                expectTheStatisticsOfASchoolWithoutIt();
            }
}

VELMORA_ON_BOTH_ENGINES(CardTracesTest);
