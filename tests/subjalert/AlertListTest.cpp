/*
 * Checks the list of registered students whose attendance margin on a subject is 2 or less, and
 * its CSV file. BuildAlertList reads subjects, registrations, tallies and student names from ctx
 * and returns rows whose values() give ten columns, with the margin last. WriteAlertCsv writes
 * those rows and returns how many it wrote. The margin is attended plus remaining minus the
 * minimum, where remaining is planned minus held.
 */
#include "StudentDataTest.h"
#include "platform/TextFile.h"
#include "routines/AlertList.h"

using subjalert::AlertRow;

class AlertListTest : public StudentDataTest {
protected:
    void SetUp() override
    {
        StudentDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // K1 plans 30 lessons with a minimum of 20, and every test here relies on it.
        addSubject("K1", QStringLiteral("国語"), 30, 20);
    }
    // "number/subject/margin" of every listed row.
    QStringList listed()
    {
        QStringList out;
        for (const AlertRow& row : subjalert::BuildAlertList(ctx))
            out << row.studentNo + "/" + row.subject + "/" + row.values().at(9);
        return out;
    }
};

TEST_P(AlertListTest, MarginsBelowThreeOfRegisteredStudentsOnly)
{
    // planned 30, minimum 20, held 14: attended 6 gives margin 2, attended 7 margin 3.
    const struct {
        const char* number;
        int attended;
        bool registered;
    } cases[] = {{"S01", 6, true}, {"S02", 7, true}, {"S03", 4, true}, {"S04", 0, true}, {"S05", 0, false},
                 {"99999001", 5, true}};
    // S05 has a tally but no registration, so it is left out although its margin, 0 + 16 - 20 =
    // -4, is low.
    for (const auto& c : cases) {
        addTally(c.number, "K1", 14, c.attended);
        if (c.registered)
            registerFor(c.number, "K1");
    }
    // K2's minimum of 0 gives 0 + 16 - 0 = 16, and K3 has no minimum at all, so neither subject
    // lists S01.
    addSubject("K2", QStringLiteral("体育"), 30, 0);
    addSubject("K3", QStringLiteral("美術"), 30, QVariant());
    for (const char* subject : {"K2", "K3"}) {
        registerFor("S01", subject);
        addTally("S01", subject, 14, 0);
    }
    // Numbers sort as strings, so 99999001 precedes S01. S02, at margin 3, is the first left out.
    EXPECT_EQ(listed(), (QStringList{"99999001/K1/1", "S01/K1/2", "S03/K1/0", "S04/K1/-4"}));
}

TEST_P(AlertListTest, SubjectsByCodeThenNumbersWithFractionalCountsAtTheLine)
{
    // K0 planned 20.5, minimum 10.5, held 12: attended 4 gives margin 2 (listed), attended 5 gives 3 (not).
    addSubject("K0", QStringLiteral("数学"), 20.5, 10.5);
    const struct {
        const char* number;
        const char* subject;
        int attended;
    } cases[] = {{"S09", "K1", 5}, {"S02", "K1", 6}, {"S05", "K0", 4}, {"S01", "K0", 5}, {"S03", "K0", 0}};
    for (const auto& c : cases) {
        registerFor(c.number, c.subject);
        addTally(c.number, c.subject, c.subject == QLatin1String("K1") ? 14 : 12, c.attended);
    }
    // Subjects sort by code, K0 before K1, then by number. With 8.5 remaining, S03 gets 0 + 8.5 -
    // 10.5 = -2.
    EXPECT_EQ(listed(), (QStringList{"S03/K0/-2", "S05/K0/2", "S02/K1/2", "S09/K1/1"}));
}

TEST_P(AlertListTest, ValuesOfARowWithNamesFromTheStudentMaster)
{
    addStudent("S01", QStringLiteral("青木"));
    for (const char* number : {"S01", "S02"}) {
        registerFor(number, "K1");
        addTally(number, "K1", 14, 6);
    }
    const std::vector<AlertRow> rows = subjalert::BuildAlertList(ctx);
    ASSERT_EQ(rows.size(), 2u);
    // Absent is held minus attended, 14 - 6 = 8, and remaining is 30 - 14 = 16.
    EXPECT_EQ(rows[0].values(), (QStringList{"S01", QStringLiteral("青木"), "K1", QStringLiteral("国語"), "30", "20",
                                             "6", "8", "16", "2"}));
    // S02 has no master entry, so it gets the placeholder name.
    EXPECT_EQ(rows[1].studentName, QStringLiteral("＊＊　＊＊"));
}

TEST_P(AlertListTest, CsvIsCp932WithCrlfEveryFieldQuotedQuotesDoubledTeachersLeftOut)
{
    addStudent("S01", QStringLiteral("山田 \"ヤマ\" 太郎"));
    addStudent("99999001", QStringLiteral("先生"));
    const struct {
        const char* number;
        int attended;
    } cases[] = {{"S01", 6}, {"99999001", 5}, {"S03", 0}};
    for (const auto& c : cases) {
        registerFor(c.number, "K1");
        addTally(c.number, "K1", 14, c.attended);
    }
    const QString path = folder.filePath("alert.csv");
    // Three rows are listed: S01 at margin 2, 99999001 at margin 1 and S03 at margin -4. The
    // teacher's card 99999001 is kept out of the file, so 2 rows are written after the heading.
    EXPECT_EQ(subjalert::WriteAlertCsv(path, subjalert::BuildAlertList(ctx)), 2);
    const QByteArray expected = QByteArray::fromHex(
        "228a7790d094d48d86222c228e8196bc222c2289c896da222c2289c896da96bc222c228ef68bc69094222c228dc592e19094222c228f"
        "6f90c89094222c228c8790c89094222c228e638ef69094222c2282e682e482a4220d0a22533031222c228e5293632022228384837d2222"
        "2091be9859222c224b31222c228d918cea222c223330222c223230222c2236222c2238222c223136222c2232220d0a22533033222c2281"
        "968196814081968196222c224b31222c228d918cea222c223330222c223230222c2230222c223134222c223136222c222d34220d0a");
    EXPECT_EQ(platform::readFileBytes(path).toHex(), expected.toHex());
}

VELMORA_ON_BOTH_ENGINES(AlertListTest);
