/*
 * Checks the subject CSV export, both through the review window's Command3 button and by calling
 * ExportSubjectCsv directly. In the fixture, K1 covers every mark code, K2 has no data, and K3 has
 * tallies but no lesson list. dialogs.fileNames queues the file dialog's answers, one per export.
 * The expected files are built with cp932Lines from the QString lines below, so every comparison
 * is byte for byte.
 */
#include "SubjrollFixture.h"
#include "common/FolderMemory.h"
#include "routines/SubjectCsv.h"
#include "routines/SubjectTally.h"
#include "windows/ReviewWindow.h"
#include <QDir>
#include <QFile>
#include <QPointer>

using namespace subjroll;

// Subject K1 with lessons on 10 and 17 April: a registered student, a registered student without a tally
// row, a tally without registration (and without a master row), a registered student after him, and a
// name with a comma.
class SubjectCsvTest : public SubjrollTest {
protected:
    void SetUp() override
    {
        SubjrollTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addSubject(QStringLiteral("K1"), QStringLiteral("数学"));
        addSubject(QStringLiteral("K2"), QStringLiteral("英語"));
        addSubject(QStringLiteral("K3"), QStringLiteral("化学"));
        addLessonList(QStringLiteral("K1"), {"26/04/10", "26/04/17"});
        addStudent(QStringLiteral("1001"), QStringLiteral("山田 太郎"));
        addStudent(QStringLiteral("1002"), QStringLiteral("佐藤 花子"));
        addStudent(QStringLiteral("1004"), QStringLiteral("田中 次郎"));
        addStudent(QStringLiteral("1005"), QStringLiteral("鈴木,一郎"));
        for (const char* number : {"1001", "1002", "1004", "1005"})
            enrol(number, QStringLiteral("K1"));
        addTally(QStringLiteral("K1"), QStringLiteral("1001"), {"1", "0"}, 2, 1);
        addTally(QStringLiteral("K1"), QStringLiteral("1003"), {"2", ""}, 2, 1);
        addTally(QStringLiteral("K1"), QStringLiteral("1004"), {QVariant(), "4"}, 0, 0);
        addTally(QStringLiteral("K1"), QStringLiteral("1005"), {"3", "1"}, 2, 2);
        // K3 has tallies but no lesson list yet.
        addTally(QStringLiteral("K3"), QStringLiteral("1001"), {}, 0, 0);
    }
    // Gives a file known bytes, so a refused or failed export can be shown to have left it
    // untouched.
    void writeOldFile(const QString& file)
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content\r\n");
    }
    // The heading has a space before 氏名. 1003 has no master row, so its name is starred. The comma
    // in 1005's name makes that field quoted.
    const QString heading = QStringLiteral("学籍番号, 氏名,4/10,4/17,出席率");
    // Code 1 gives ○, 0 and null give ／, 2 gives 遅, 3 gives 早, 4 gives 両, and an empty code gives
    // an empty field. 1001 attended 1 of 2 for 50.0 and 1005 attended 2 of 2 for 100.0.
    const QString line1001 = QStringLiteral("1001,山田 太郎,○,／,50.0");
    const QString line1003 = QStringLiteral("1003,＊＊　＊＊,遅,,");
    const QString line1004 = QStringLiteral("1004,田中 次郎,／,両,");
    const QString line1005 = QStringLiteral("1005,\"鈴木,一郎\",早,○,100.0");
};

TEST_P(SubjectCsvTest, TheWindowWritesTheTableInTheChosenOrderByteForByte)
{
    auto* window = new ReviewWindow(state);
    window->load();
    window->show();
    choose(control<QComboBox>(window, QStringLiteral("fkamoku")), 0);
    const QString file = path(QStringLiteral("数学.csv"));
    // Two answers, one for each press of Command3 below.
    dialogs.fileNames = {file, file};
    click(window, QStringLiteral("Command3"));

    const QByteArray bytes = fileBytes(file);
    // The first export uses the default number order.
    EXPECT_EQ(bytes, cp932Lines({heading, line1001, line1003, line1004, line1005}));
    // CP932 itself, not only what our encoder makes of it: 学籍番号 ", " and ○／.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("8a7790d094d48d862c20")));
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("819b2c815e2c35302e300d0a")));
    // The chosen path is remembered in the master database, and the later dialog starts in that
    // file's folder.
    EXPECT_EQ(common::savedValue(ctx.master, common::SubjectCsv), file);

    // Command4 switches to attended order: 1004 with 0 attended comes first, then 1001 and 1003
    // with 1 each in number order, then 1005 with 2.
    click(window, QStringLiteral("Command4"));
    click(window, QStringLiteral("Command3"));
    EXPECT_EQ(fileBytes(file), cp932Lines({heading, line1004, line1001, line1003, line1005}));
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("ＣＳＶ出力しました"), QStringLiteral("ＣＳＶ出力しました")}));
    EXPECT_EQ(dialogs.initialPaths.last(), folder.path() + u'/');
}

TEST_P(SubjectCsvTest, ARefusalLeavesAnExistingFileAsItWasAndMakesNoNewOne)
{
    struct Case {
        QString picker;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("K2-英語"), QStringLiteral("科目別出欠状況データがありません")},
        {QString(), QStringLiteral("科目別出欠状況データがありません")},
        {QStringLiteral("K3-化学"), QStringLiteral("出欠更新がされていません")},
    };
    // Each case exports twice, offering first the existing file and then a new name. The same
    // refusal comes both times and neither file is touched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picker.toStdString());
        dialogs.messages.clear();
        const QString existing = path(QStringLiteral("existing.csv"));
        const QString fresh = path(QStringLiteral("fresh.csv"));
        writeOldFile(existing);
        dialogs.fileNames = {existing, fresh};
        ExportSubjectCsv(state, c.picker);
        ExportSubjectCsv(state, c.picker);
        EXPECT_EQ(dialogs.messages, (QStringList{c.message, c.message}));
        EXPECT_EQ(fileBytes(existing), QByteArray("old content\r\n"));
        EXPECT_FALSE(QFile::exists(fresh));
    }
}

TEST_P(SubjectCsvTest, CancellingTheDialogDoesNothingAtAll)
{
    dialogs.fileNames = {QString()};
    // An empty file name from the dialog counts as cancelling.
    EXPECT_EQ(ExportSubjectCsv(state, QStringLiteral("K1-数学")), CsvExportEnd::Cancelled);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(common::savedValue(ctx.master, common::SubjectCsv).isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.csv")}), QStringList());
}

TEST_P(SubjectCsvTest, AFileThatCannotBeWrittenIsToldAndAnOldOneStaysWhole)
{
    // The folder does not exist, so the file cannot be opened for writing.
    dialogs.fileNames = {path(QStringLiteral("no such folder/out.csv"))};
    EXPECT_EQ(ExportSubjectCsv(state, QStringLiteral("K1")), CsvExportEnd::WriteFailed);

    // A name outside the code page cannot be written: the old file is not left half-written.
    sql(ctx.master, QStringLiteral("UPDATE 学生マスター SET gname = ? WHERE Gno = ?"), {QStringLiteral("山田 😀"), QStringLiteral("1001")});
    const QString existing = path(QStringLiteral("existing.csv"));
    writeOldFile(existing);
    dialogs.fileNames = {existing};
    // The encoding failure is reported with the same message as the missing folder, and the
    // existing file keeps its bytes.
    EXPECT_EQ(ExportSubjectCsv(state, QStringLiteral("K1")), CsvExportEnd::WriteFailed);
    EXPECT_EQ(fileBytes(existing), QByteArray("old content\r\n"));
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("ＣＳＶ出力出来ません"), QStringLiteral("ＣＳＶ出力出来ません")}));
}

TEST_P(SubjectCsvTest, FiftyLessonsGiveFiftyThreeFieldsALine)
{
    addSubject(QStringLiteral("K4"), QStringLiteral("体育"));
    QStringList dates;
    QStringList headings{QStringLiteral("学籍番号"), QStringLiteral(" 氏名")};
    QVariantList codes;
    QStringList marks{QStringLiteral("1001"), QStringLiteral("山田 太郎")};
    // Consecutive days from 1 April 2026, absent on the first and last. 48 of 50 attended gives
    // 96.0, and a line holds number, name, 50 marks and the rate: 53 fields. Headings use
    // month/day without leading zeros.
    for (int i = 0; i < 50; ++i) {
        const QDate day = QDate(2026, 4, 1).addDays(i);
        dates << day.toString(QStringLiteral("yy/MM/dd"));
        headings << QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
        const bool absent = i == 0 || i == 49;
        codes << (absent ? QStringLiteral("0") : QStringLiteral("1"));
        marks << (absent ? QStringLiteral("／") : QStringLiteral("○"));
    }
    headings << QStringLiteral("出席率");
    marks << QStringLiteral("96.0");
    addLessonList(QStringLiteral("K4"), dates);
    enrol(QStringLiteral("1001"), QStringLiteral("K4"));
    addTally(QStringLiteral("K4"), QStringLiteral("1001"), codes, 50, 48);

    const QString file = path(QStringLiteral("体育.csv"));
    dialogs.fileNames = {file};
    EXPECT_EQ(ExportSubjectCsv(state, QStringLiteral("K4-体育")), CsvExportEnd::Written);
    ASSERT_EQ(headings.size(), 53);
    ASSERT_EQ(marks.size(), 53);
    EXPECT_EQ(fileBytes(file), cp932Lines({headings.join(u','), marks.join(u',')}));
}

VELMORA_ON_BOTH_ENGINES(SubjectCsvTest);

TEST(SubjectCsvRate, AttendedOverHeldWithNothingWhereACountIsMissing)
{
    // An int variant built without a given value, standing for a missing count.
    const QVariant none(QMetaType::fromType<int>());
    // The rate is scnt over jcnt as a percentage with one decimal, so 2 of 3 gives 66.7. A missing
    // count, zero lessons held or an empty-string count gives empty text.
    const struct {
        QVariant jcnt, scnt;
        const char* rate;
    } cases[] = {
        {4, 3, "75.0"}, {3, 2, "66.7"}, {3, 3, "100.0"}, {5, 0, "0.0"},
        {none, 3, ""},  {none, none, ""}, {4, none, ""}, {0, 0, ""}, {QString(""), 1, ""},
    };
    for (const auto& c : cases) {
        TallyRow row;
        row.jcnt = c.jcnt;
        row.scnt = c.scnt;
        EXPECT_EQ(tallyRateText(row), QString::fromUtf8(c.rate)) << c.jcnt.toString().toStdString() << "/"
                                                                 << c.scnt.toString().toStdString();
    }
}
