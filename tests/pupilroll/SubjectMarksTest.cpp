/*
 * Checks the per-student subject routines: loading one student's subject rows with names,
 * registration and attendance rate, and writing them to a 36-field CSV. SetUp seeds one student
 * whose rows cover a registered subject, an unregistered one, a code with no subject entry, every
 * summary code, and a row belonging to another student, so each test sees the same mix.
 */
#include "PupilrollFixture.h"
#include "routines/SubjectMarks.h"
#include "platform/TextFile.h"
#include <QFile>

using namespace pupilroll;

class SubjectMarksTest : public PupilrollTest {
protected:
    void SetUp() override
    {
        PupilrollTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
        addSubject(QStringLiteral("K2"), QStringLiteral("数学"));
        // Subjects are inserted with K2 first, so the code order checked later cannot come from
        // insertion order.
        addSubject(QStringLiteral("K1"), QStringLiteral("国語"));
        addRegistration(QStringLiteral("1001"), QStringLiteral("K1"));
        addRegistration(QStringLiteral("1001"), QStringLiteral("K3")); // registered, no row: not listed
        // K2 stores a rate of "0", but its day cells 0 and 2 give a rate of 50.0.
        addRow(QStringLiteral("1001"), QStringLiteral("K2"), {{1, 0}, {2, 2}}, QStringLiteral("0"));
        // Cells 1, 3, 4 and 0 give ○, 早, 両 and ／: four lesson days, three of them attended.
        addRow(QStringLiteral("1001"), QStringLiteral("K1"), {{1, 1}, {2, 3}, {3, 4}, {4, 0}});
        addRow(QStringLiteral("1001"), QStringLiteral("Z9"), {}); // no subject master row, no lesson
        // Every summary code gets a row, and none of them may appear among the subjects.
        for (const QString& summary : common::stats::kSummarySubjects)
            addRow(QStringLiteral("1001"), summary, {{1, 1}});
        // Another student's row must not leak into 1001's results.
        addRow(QStringLiteral("1002"), QStringLiteral("K1"), {{1, 1}});
    }
};

TEST_P(SubjectMarksTest, SubjectRowsOnlyInCodeOrderWithRegistrationAndRate)
{
    const std::vector<SubjectMarks> marks = loadSubjectMarks(ctx.master, ctx.attendance, QStringLiteral("1001"));
    // K1, K2 and Z9 remain: K3 has no row, and the summary and 1002 rows are excluded.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].subject, "K1");
    EXPECT_EQ(marks[0].subjectName, "国語");
    EXPECT_TRUE(marks[0].registered);
    EXPECT_EQ(marks[0].rate, "75.0"); // three of four lesson days attended
    EXPECT_EQ(marks[1].subject, "K2");
    EXPECT_FALSE(marks[1].registered);
    EXPECT_EQ(marks[1].rate, "50.0") << "the stored 0 of a subject row is not its rate";
    EXPECT_EQ(marks[2].subjectCode, "Z9");
    EXPECT_EQ(marks[2].subjectName, "＊＊　＊＊");
    EXPECT_EQ(marks[2].rate, "") << "no lesson day, no rate";
    // A student with no subject rows gives an empty list.
    EXPECT_TRUE(loadSubjectMarks(ctx.master, ctx.attendance, QStringLiteral("9999")).empty());
}

TEST_P(SubjectMarksTest, CsvHasThirtySixFieldsByteForByte)
{
    const QString file = path(QStringLiteral("個人.csv"));
    // NoRows leaves no file behind.
    EXPECT_EQ(exportSubjectMarksCsv(ctx.master, ctx.attendance, start, QStringLiteral("9999"), file),
              ExportResult::NoRows);
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(exportSubjectMarksCsv(ctx.master, ctx.attendance, start, QStringLiteral("1001"), file),
              ExportResult::Written);

    // Pads each line to 35 fields before the rate, so 4 leading fields plus 31 days plus the rate
    // make 36; every field is quoted and lines end in CRLF.
    auto line = [](QStringList fields, const QStringList& days, const QString& last) {
        fields += days;
        while (fields.size() < 35)
            fields << QString();
        fields << last;
        for (QString& field : fields)
            field = '"' + field + '"';
        return fields.join(',') + "\r\n";
    };
    QStringList dates;
    for (int d = 0; d < 31; ++d)
        dates << QStringLiteral("%1/%2").arg(start.addDays(d).month()).arg(start.addDays(d).day());
    const QString expected = line({"学籍番号", " 氏名", "科目", " 科目名"}, dates, "出席率")
                             + line({"1001", "青木", "K1", "国語"}, {"○", "早", "両", "／"}, "75.0")
                             + line({"1001", "青木", "K2", "数学"}, {"／", "遅"}, "50.0")
                             + line({"1001", "青木", "Z9", "＊＊　＊＊"}, {}, "");
    EXPECT_EQ(platform::readFileBytes(file), *platform::encodeCp932(expected));
}

VELMORA_ON_BOTH_ENGINES(SubjectMarksTest);
