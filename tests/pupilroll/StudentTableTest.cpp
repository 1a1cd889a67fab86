/*
 * Checks the pupilroll routines that need no window: reading the window start, laying out the 31
 * day and month labels, loading the student list, mapping cell values to marks, and writing the
 * list CSV. Each database test seeds rows through PupilrollTest and calls one routine directly
 * with ctx.master and ctx.attendance. The CSV test compares the written file byte for byte with
 * text built here and encoded to CP932.
 */
#include "PupilrollFixture.h"
#include "routines/AttendanceMarks.h"
#include "routines/StudentTable.h"
#include "routines/WindowDays.h"
#include "platform/TextFile.h"
#include <QFile>

using namespace pupilroll;

class StudentTableTest : public PupilrollTest {};

TEST_P(StudentTableTest, WindowStartIsReadInEitherStoredForm)
{
    // readWindowStart returns an empty optional both when the table has no row and when its Symd
    // is Null.
    EXPECT_FALSE(readWindowStart(ctx.attendance)) << "no row: no window";
    setWindowStart(QVariant()); // a row without a start says nothing
    EXPECT_FALSE(readWindowStart(ctx.attendance));
    // The two-digit year form "24/04/15" and the ISO form "2024-04-15" must both read back as
    // 2024-04-15.
    setWindowStart(QStringLiteral("24/04/15")); // the incremental update's form
    EXPECT_EQ(readWindowStart(ctx.attendance), start);
    sql(ctx.attendance, QStringLiteral("DELETE FROM 出欠状況科目ファイル"));
    setWindowStart(QStringLiteral("2024-04-15")); // the rebuild's date
    EXPECT_EQ(readWindowStart(ctx.attendance), start);
}

TEST(WindowDays, HeaderShowsAMonthOnlyAboveItsFirstDay)
{
    const QDate start{2024, 4, 15};
    // For a start of 4/15, only index 16 (May 1st) carries a month label; the other thirty entries
    // are empty, including the first.
    const QStringList midMonth = monthLabels(start);
    EXPECT_EQ(midMonth.size(), 31);
    EXPECT_EQ(midMonth.indexOf(QStringLiteral("5")), 16); // May 1st is the 17th day
    EXPECT_EQ(midMonth.count(QString()), 30);
    // A window starting on the 1st shows its month above the first day.
    EXPECT_EQ(monthLabels(QDate(2024, 4, 1)).first(), QStringLiteral("4"));
    EXPECT_EQ(dayLabels(start).first(), QStringLiteral("15"));
    // The window runs 4/15..5/15, so the day labels begin and end with "15".
    EXPECT_EQ(dayLabels(start).last(), QStringLiteral("15"));
    // Indices 15..17 straddle the month change, written as month/day without zero padding.
    EXPECT_EQ(csvDateLabels(start).mid(15, 3), (QStringList{"4/30", "5/1", "5/2"}));
}

TEST_P(StudentTableTest, ListsByNumberWithoutTeachers)
{
    addStudent(QStringLiteral("1003"), QStringLiteral("宮本"));
    addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
    addStudent(QStringLiteral("1002"), QStringLiteral("先生"), QStringLiteral("99"));
    addStudent(QStringLiteral("1005"), QVariant());
    addDaySummary(QStringLiteral("1003"), {{1, 2}});
    addDaySummary(QStringLiteral("1001"), {{1, 0}, {31, 1}});
    addDaySummary(QStringLiteral("1002"), {{1, 2}});
    addDaySummary(QStringLiteral("1004"), {});       // no master row: listed, not a teacher
    addDaySummary(QStringLiteral("1005"), {});       // a Null name shows empty
    // 1006 has only a subject row, so it is missing from the list.
    addRow(QStringLiteral("1006"), QStringLiteral("K1"), {{1, 1}}); // a subject row is not a day summary

    const StudentTable table = loadStudentTable(ctx.master, ctx.attendance);
    EXPECT_TRUE(table.hasSummaryRows);
    QStringList numbers, names;
    for (const StudentDays& student : table.students) {
        numbers << student.number;
        names << student.name;
    }
    // Sorted by number whatever the insert order, with teacher 1002 left out.
    EXPECT_EQ(numbers, (QStringList{"1001", "1003", "1004", "1005"}));
    EXPECT_EQ(names, (QStringList{"青木", "宮本", "＊＊　＊＊", ""}));
    // days is indexed from 0, so day cell 1 is days[0] and day cell 31 is days[30]; a day with no
    // cell is an empty optional.
    EXPECT_EQ(table.students[0].days[0], 0);
    EXPECT_EQ(table.students[0].days[30], 1);
    EXPECT_FALSE(table.students[0].days[1]);
}

TEST(AttendanceMarks, DayStatusAndJudgementMarks)
{
    struct Case {
        std::optional<int> cell;
        QString day;
        MarkColour dayColour;
        QString judgement;
        MarkColour judgementColour;
    };
    // Day status marks only 0, 1 and 2 (／ red, △ yellow, ○ on the band); judgement marks 0..4,
    // with 1 (○) on the band, 2..4 (遅, 早, 両) yellow and 0 red. Anything else, or no cell at all,
    // is empty on the band.
    const Case cases[] = {
        {0, "／", MarkColour::Red, "／", MarkColour::Red},
        {1, "△", MarkColour::Yellow, "○", MarkColour::Band},
        {2, "○", MarkColour::Band, "遅", MarkColour::Yellow},
        {3, "", MarkColour::Band, "早", MarkColour::Yellow},
        {4, "", MarkColour::Band, "両", MarkColour::Yellow},
        {5, "", MarkColour::Band, "", MarkColour::Band},
        {std::nullopt, "", MarkColour::Band, "", MarkColour::Band},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dayStatusMark(c.cell).text, c.day);
        EXPECT_EQ(dayStatusMark(c.cell).colour, c.dayColour);
        EXPECT_EQ(judgementMark(c.cell).text, c.judgement);
        EXPECT_EQ(judgementMark(c.cell).colour, c.judgementColour);
    }
}

TEST_P(StudentTableTest, CsvIsWrittenFromTheDatabaseByteForByte)
{
    const QString file = path(QStringLiteral("一覧.csv"));
    // With no day-summary rows the result is NoRows and no file is created.
    EXPECT_EQ(exportStudentTableCsv(ctx.master, ctx.attendance, start, file), ExportResult::NoRows);
    EXPECT_FALSE(QFile::exists(file)) << "no rows: no file";

    // The embedded quotes must be doubled inside the quoted CSV field.
    addStudent(QStringLiteral("1001"), QStringLiteral("青木 \"あお\""));
    addStudent(QStringLiteral("1002"), QStringLiteral("先生"), QStringLiteral("99"));
    addDaySummary(QStringLiteral("1001"), {{1, 2}, {2, 1}, {3, 0}, {31, 2}});
    addDaySummary(QStringLiteral("1002"), {{1, 2}});
    addDaySummary(QStringLiteral("2001"), {});
    ASSERT_EQ(exportStudentTableCsv(ctx.master, ctx.attendance, start, file), ExportResult::Written);

    // Every field is quoted: two headings, then 31 month/day dates, 33 fields per line.
    QStringList header{"\"学籍番号\"", "\" 氏名\""};
    for (int d = 0; d < 31; ++d)
        header << QStringLiteral("\"%1/%2\"").arg(start.addDays(d).month()).arg(start.addDays(d).day());
    // The list CSV uses day status marks: cells 2, 1 and 0 give ○, △ and ／; days 4..30 are empty,
    // and day 31's 2 gives ○.
    QStringList first{"\"1001\"", "\"青木 \"\"あお\"\"\"", "\"○\"", "\"△\"", "\"／\""};
    for (int d = 3; d < 30; ++d)
        first << "\"\"";
    first << "\"○\"";
    // 2001 has no student row: placeholder name and 31 empty fields; teacher 1002 is absent.
    QStringList unknown{"\"2001\"", "\"＊＊　＊＊\""};
    for (int d = 0; d < 31; ++d)
        unknown << "\"\"";
    // Lines end in CRLF, and the whole text is encoded to CP932 before the bytes are compared.
    const QByteArray expected = *platform::encodeCp932(
        header.join(',') + "\r\n" + first.join(',') + "\r\n" + unknown.join(',') + "\r\n");
    EXPECT_EQ(platform::readFileBytes(file), expected);
    EXPECT_EQ(header.size(), 33);
    EXPECT_EQ(first.size(), 33);
    EXPECT_TRUE(expected.contains(QByteArray("\"\x81\x9B\"")) ) << "○ in the Japanese code page";
}

VELMORA_ON_BOTH_ENGINES(StudentTableTest);
