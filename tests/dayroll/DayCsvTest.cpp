/*
 * Checks that WriteDayCsv writes one subject's authenticated rows of one day as a CSV file. SetUp
 * stores rows of varied shapes. `expected` builds the exact bytes from quoted lines, and each test
 * compares the written file with them byte for byte, under the order arguments "1" and "2". A row
 * that cannot be written must throw and leave an existing file as it was, or create none.
 */
#include "DayrollFixture.h"
#include "routines/DayCsv.h"
#include "platform/Failure.h"
#include "platform/TextFile.h"
#include <QFile>

using namespace dayroll;

// Today's KA day: periods 1 and 3, a row without times or judgement text, a teacher's card, a teacher by
// grade, a card missing from the master; rows of another day and subject that stay out.
class DayCsvTest : public DayrollTest {
protected:
    // Returns early when the base fixture skipped or failed, so no rows are added to a fixture
    // that is not ready.
    void SetUp() override
    {
        DayrollTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addStudent("1001", QStringLiteral("青木"));
        addStudent("1002", QStringLiteral("石田"));
        // A teacher identified by the grade "99"; unlike 99999001, his row appears in the file
        // under his name.
        addStudent("9901", QStringLiteral("佐藤先生"), "99");
        addAuthenticated("1002", "08:55:00", QString(""), 2, QStringLiteral("遅刻"));
        // Null times and judgement text, not empty strings; the export writes them as empty fields
        // and leaves them null in the table.
        addAuthenticated("1001", QVariant(), QVariant(), 1, QVariant(), 3);
        addAuthenticated("99999001", "08:30:00", QString(""), 1, QString(""));
        addAuthenticated("9901", "08:40:00", "09:10:00", 3, QStringLiteral("早退"));
        // 1005 is never added as a student, so the file shows a placeholder name for him.
        addAuthenticated("1005", "08:50:00", QString(""), 1, QString(""));
        // This row from another day and the next one from another subject must not appear in the
        // file.
        addAuthenticated("1001", "08:45:00", QString(""), 1, QString(""), 1, kSubject, "26/06/12");
        addAuthenticated("1001", "08:45:00", QString(""), 1, QString(""), 1, kOther);
    }
    QString path() const { return folder.filePath(QStringLiteral("出席.csv")); }
    QByteArray fileBytes() { return platform::readFileBytes(path()); }
    // Joins the lines with CRLF, ends the last line with CRLF as well, and encodes the result as
    // CP932; the encoding is dereferenced, so these texts must encode.
    static QByteArray expected(const QStringList& lines)
    {
        return *platform::encodeCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    const QString heading = QStringLiteral(
        "\"日付\",\"時限\",\"科目\",\"科目名\",\"学籍番号\",\"氏名\",\"判定\",\"判定内容\",\"出席時間\",\"退席時間\"");
    const QString row1001 = QStringLiteral("\"2026/6/15\",\"3\",\"KA\",\"国語\",\"1001\",\"青木\",\"1\",\"\",\"\",\"\"");
    const QString row1002 =
        QStringLiteral("\"2026/6/15\",\"1\",\"KA\",\"国語\",\"1002\",\"石田\",\"2\",\"遅刻\",\"08:55:00\",\"\"");
    const QString row1005 =
        QStringLiteral("\"2026/6/15\",\"1\",\"KA\",\"国語\",\"1005\",\"＊＊　＊＊\",\"1\",\"\",\"08:50:00\",\"\"");
    const QString row9901 = QStringLiteral(
        "\"2026/6/15\",\"1\",\"KA\",\"国語\",\"9901\",\"佐藤先生\",\"3\",\"早退\",\"08:40:00\",\"09:10:00\"");
};

TEST_P(DayCsvTest, WholeDayInEitherOrderReadsBackByteForByte)
{
    // Order "1" lists rows by card, whatever the period: 1001 (period 3), then 1002, 1005 and
    // 9901. 99999001 appears in neither order.
    WriteDayCsv(ctx, kSubject, kDate, "1", path());
    EXPECT_EQ(fileBytes(), expected({heading, row1001, row1002, row1005, row9901}));
    // By entry time, the row without one first.
    WriteDayCsv(ctx, kSubject, kDate, "2", path());
    // Entry times 08:40, 08:50 and 08:55 give 9901, 1005, 1002.
    EXPECT_EQ(fileBytes(), expected({heading, row1001, row9901, row1005, row1002}));

    // The export only reads: the missing times and judgement text are still missing.
    EXPECT_TRUE(value(ctx.attendance, "SELECT Stime FROM 出席認証データ WHERE Sgno = '1001' AND Sjigen = 3").isNull());
    EXPECT_TRUE(value(ctx.attendance, "SELECT ShanteiN FROM 出席認証データ WHERE Sgno = '1001' AND Sjigen = 3").isNull());
}

TEST_P(DayCsvTest, SubjectMissingFromTheMasterAndDayWithoutRows)
{
    // KZ has no entry in the subject master, so its name comes out as the placeholder.
    addAuthenticated("1001", "08:45:00", QString(""), 1, QString(""), 1, "KZ");
    WriteDayCsv(ctx, "KZ", kDate, "2", path());
    EXPECT_EQ(fileBytes(),
              expected({heading, QStringLiteral("\"2026/6/15\",\"1\",\"KZ\",\"＊＊＊＊＊\",\"1001\",\"青木\",\"1\",\"\","
                                                "\"08:45:00\",\"\"")}));
    // A day without rows still gives a file holding only the heading.
    WriteDayCsv(ctx, kSubject, "26/06/14", "2", path());
    EXPECT_EQ(fileBytes(), expected({heading}));
}

TEST_P(DayCsvTest, ARowThatCannotBeWrittenLeavesNoFile)
{
    // A null judgement code is what makes this row fail to be written.
    addAuthenticated("1003", "08:50:00", QString(""), QVariant(), QString(""), 2);
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_THROW(WriteDayCsv(ctx, kSubject, kDate, "1", path()), platform::Failure);
    // The earlier file keeps its content after the failure.
    EXPECT_EQ(fileBytes(), QByteArray("old"));
    QFile::remove(path());
    // With no earlier file, the failure must not leave a partial one behind.
    EXPECT_THROW(WriteDayCsv(ctx, kSubject, kDate, "1", path()), platform::Failure);
    EXPECT_FALSE(QFile::exists(path()));
}

VELMORA_ON_BOTH_ENGINES(DayCsvTest);
