/*
 * Tests adding a student to the work table under a lesson with addStudentToLesson, the outcomes
 * and messages that refuse an addition, and how lookUpStudent classifies a number against the
 * student master.
 */
#include "HandrollFixture.h"
#include "routines/StudentAddition.h"

using namespace handroll;

class StudentAdditionTest : public HandrollTest {
protected:
    QStringList workRows()
    {
        return rows(ctx.attendance,
                    QStringLiteral("SELECT SGno, Sdate, Sjigen, Skamoku, Shantei, ShanteiN FROM 出席データ手動 ORDER BY SGno"));
    }
};

TEST_P(StudentAdditionTest, OkAddsAPresentRowUnderTheLessonAndRefusesWhatItMust)
{
    // The cases run in order on one table that starts with 1001 under KA period 2, so the second
    // 2001 case sees the row the first one added.
    addWorkRow(QStringLiteral("1001"), lesson());
    struct Case {
        QString number;
        handroll::LessonKey lesson;
        AdditionOutcome outcome;
        QStringList messages;
    };
    const Case cases[] = {
        {"2001", lesson(), AdditionOutcome::Added, {}},
        {"2001", lesson(), AdditionOutcome::AlreadyListed, {"出席データは存在します"}},
        {"1001", lesson(), AdditionOutcome::AlreadyListed, {"出席データは存在します"}},
        // Looked up again at OK: an edited number can slip neither a teacher nor an unknown card in.
        {"9000", lesson(), AdditionOutcome::Teacher, {"先生は登録できません"}},
        {"7777", lesson(), AdditionOutcome::Unknown, {"学生マスターに未登録です。"}},
        // The work rows hold KA/2: a student cannot join them under another lesson.
        {"1003", lesson(4), AdditionOutcome::LessonMismatch,
         {"入力中のデータは別の授業（26/06/15 2時限 KA）のものです。科目・日付・時限を確認してください。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        dialogs.messages.clear();
        EXPECT_EQ(addStudentToLesson(ctx.master, ctx.attendance, c.number, c.lesson), c.outcome);
        EXPECT_EQ(dialogs.messages, c.messages);
    }
    // Only the first 2001 case added a row, with code 0 and a null name.
    EXPECT_EQ(workRows(), (QStringList{"1001|26/06/15|2|KA|0|<null>", "2001|26/06/15|2|KA|0|<null>"}));
}

TEST_P(StudentAdditionTest, AnEmptyTableTakesTheRowUnderTheGivenLessonPeriodZeroIncluded)
{
    // An empty table has no lesson to match, so the given lesson is taken as it is, period 0
    // included.
    EXPECT_EQ(addStudentToLesson(ctx.master, ctx.attendance, QStringLiteral("2001"), lesson(0)), AdditionOutcome::Added);
    EXPECT_EQ(workRows(), QStringList{"2001|26/06/15|0|KA|0|<null>"});
}

TEST_P(StudentAdditionTest, LookUpTellsStudentsTeachersAndUnknownNumbersApart)
{
    const StudentLookup student = lookUpStudent(ctx.master, QStringLiteral("2001"));
    EXPECT_EQ(student.check, StudentCheck::Student);
    EXPECT_EQ(student.name, QStringLiteral("江藤 四郎"));
    EXPECT_EQ(lookUpStudent(ctx.master, QStringLiteral("9000")).check, StudentCheck::Teacher);
    EXPECT_EQ(lookUpStudent(ctx.master, QStringLiteral("7777")).check, StudentCheck::Unknown);
    // An empty number is Unknown, not an error.
    EXPECT_EQ(lookUpStudent(ctx.master, QString()).check, StudentCheck::Unknown);
}

VELMORA_ON_BOTH_ENGINES(StudentAdditionTest);
