/*
 * Tests the absence list routines: which rows LoadAbsenceList takes and in what order, how
 * lastAttendanceDay derives a date, how the threshold is stored and read, and what WriteAbsenceCsv
 * puts in the file. The fixture's listed helper turns each row into a "number/run" text, so a
 * whole list compares in one line.
 */
#include "StudentDataTest.h"
#include "platform/TextFile.h"
#include "routines/AbsenceList.h"

using namespace absentwatch;

class AbsenceListTest : public StudentDataTest {
protected:
    QStringList listed(double threshold)
    {
        QStringList out;
        for (const AbsenceRow& row : LoadAbsenceList(ctx, threshold))
            out << row.studentNo + "/" + QString::number(row.run);
        return out;
    }
};

TEST_P(AbsenceListTest, RunsAtOrAboveTheThresholdLongestFirstThenByNumber)
{
    addDaySummary("S05", "26/05/16", 6);
    addDaySummary("S04", "26/05/16", 7);
    addDaySummary("S02", "26/05/16", 9);
    addDaySummary("S01", "26/05/16", 7);
    addDaySummary("99999001", "26/05/16", 31); // teachers are listed like students
    // This row has a subject; its run of 20 still does not appear in the list.
    sql(ctx.attendance, "INSERT INTO 出欠状況データ (gno, kamoku, Symd, renzoku) VALUES ('S09', 'K1', '26/05/16', 20)");
    // Runs of 7 or more come longest first; the two 7s come in number order, S01 before S04, and
    // S05 with 6 is left out.
    EXPECT_EQ(listed(7), (QStringList{"99999001/31", "S02/9", "S01/7", "S04/7"}));
    EXPECT_EQ(listed(8), (QStringList{"99999001/31", "S02/9"}));
    // A threshold of 7.5 gives the same list as 8, since no run of 7 reaches it.
    EXPECT_EQ(listed(7.5), listed(8));
}

TEST(LastAttendanceDay, WindowStartPlusThirtyMinusTheRun)
{
    const struct {
        const char* start;
        int run;
        const char* expected;
    } cases[] = {
        {"24/05/04", 9, "24/05/25"},    {"2024-05-04", 9, "24/05/25"}, {"2024/05/04", 9, "24/05/25"},
        {"24/05/04", 31, "24/05/03"},   // no attendance in the window: the day before it starts
        {"24/02/10", 7, "24/03/04"},    // across the end of a leap February
        {"25/12/20", 3, "26/01/16"},    // across the end of a year
        {"", 9, ""},
    };
    // Worked case: 24/05/04 plus 30 days is 24/06/03, and minus 9 gives 24/05/25; all three date
    // forms give that answer in yy/MM/dd.
    for (const auto& c : cases)
        EXPECT_EQ(lastAttendanceDay(QString::fromUtf8(c.start), c.run), QString::fromUtf8(c.expected)) << c.start;
    // A QDate value works like its text, and an empty value gives an empty text.
    EXPECT_EQ(lastAttendanceDay(QVariant(QDate(2024, 5, 4)), 9), "24/05/25");
    EXPECT_EQ(lastAttendanceDay(QVariant(), 9), "");
}

TEST_P(AbsenceListTest, ThresholdIsStoredOnlyFrom7To31)
{
    EXPECT_EQ(ReadAbsenceThreshold(ctx.master), std::optional<QString>("7")); // empty at installation
    const struct {
        const char* typed;
        ThresholdChange outcome;
        const char* stored;
    } cases[] = {
        {"6", ThresholdChange::OutOfRange, "7"},  {"32", ThresholdChange::OutOfRange, "7"},
        {"", ThresholdChange::NotANumber, "7"},   {"十", ThresholdChange::NotANumber, "7"},
        {"7", ThresholdChange::Stored, "7"},      {"31", ThresholdChange::Stored, "31"},
        {"6.9", ThresholdChange::OutOfRange, "31"}, {"7.5", ThresholdChange::Stored, "7.5"},
    };
    // Cases run in order on the same row, so a refused value leaves the one stored by the case
    // before: 6.9 leaves 31.
    for (const auto& c : cases) {
        EXPECT_EQ(ChangeAbsenceThreshold(ctx.master, QString::fromUtf8(c.typed)), c.outcome) << c.typed;
        EXPECT_EQ(ReadAbsenceThreshold(ctx.master), std::optional<QString>(QString::fromUtf8(c.stored))) << c.typed;
    }
    // Without the settings row nothing can be stored, and the read gives no value at all.
    sql(ctx.master, "DELETE FROM 期");
    EXPECT_EQ(ChangeAbsenceThreshold(ctx.master, "10"), ThresholdChange::NoSettingsRow);
    EXPECT_EQ(ReadAbsenceThreshold(ctx.master), std::nullopt);
}

TEST_P(AbsenceListTest, AStoredThresholdThatIsNoNumberReadsAsSeven)
{
    const struct {
        QVariant stored;
        const char* read;
    } cases[] = {
        {QString("abc"), "7"},      {QString("十"), "7"},         {QString("7日"), "7"},
        {QString(" "), "7"},        {QString("1,0"), "7"},        {QVariant(QMetaType::fromType<QString>()), "7"},
        {QString("9"), "9"},        {QString("12.5"), "12.5"},
    };
    // Any stored text that is not a plain number, a null included, reads as 7; decimals such as
    // 12.5 are read back as stored.
    for (const auto& c : cases) {
        sql(ctx.master, "UPDATE 期 SET absentwatchhi = ?", {c.stored});
        EXPECT_EQ(ReadAbsenceThreshold(ctx.master), std::optional<QString>(QString::fromUtf8(c.read)))
            << c.stored.toString().toStdString();
    }
}

TEST_P(AbsenceListTest, CsvIsCp932WithCrlfEveryFieldQuotedQuotesDoubledTeachersLeftOut)
{
    addStudent("S01", QStringLiteral("山田 \"ヤマ\" 太郎"));
    addStudent("99999001", QStringLiteral("先生"));
    addDaySummary("S01", "24/05/04", 9);
    addDaySummary("S03", "2024-05-04", 9);
    addDaySummary("99999001", "24/05/04", 20);
    const QString path = folder.filePath("absent.csv");
    // S01 and S03 are written and the teacher is left out, though LoadAbsenceList lists teachers.
    EXPECT_EQ(WriteAbsenceCsv(path, LoadAbsenceList(ctx, 7)), 2);
    const QByteArray expected = QByteArray::fromHex(
        "228a7790d094d48d86222c228e8196bc222c228dc58f498f6f90c893fa222c22984191b18c8790c89094220d0a22533031222c228e52"
        "93632022228384837d22222091be9859222c2232342f30352f3235222c2239220d0a22533033222c2281968196814081968196222c22"
        "32342f30352f3235222c2239220d0a");
    // Comparing hex texts shows any difference byte by byte.
    EXPECT_EQ(platform::readFileBytes(path).toHex(), expected.toHex());
}

VELMORA_ON_BOTH_ENGINES(AbsenceListTest);
