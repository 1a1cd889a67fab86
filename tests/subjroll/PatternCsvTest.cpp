/*
 * Tests the pattern CSV export of subject K1's attendance tally, both through the export window
 * and through a direct call to ExportPatternCsv with the picker's text. SetUp adds pattern 2, a
 * three-lesson list, three students, two enrolments and four tally rows. The expected lines are
 * kept as members, so the output order can be checked for each review order. Output is UTF-16
 * little-endian with a byte order mark, and every line ends CR LF. Each refusal shows one message
 * and leaves the chosen file untouched, but the path is still remembered.
 */
#include "SubjrollFixture.h"
#include "common/FolderMemory.h"
#include "routines/PatternCsv.h"
#include "windows/Navigation.h"
#include <QFile>

using namespace subjroll;

// Subject K1 with three lessons, two of them on 6 May, pattern 2 with a comma in a heading, and four
// tally rows: registered, unregistered and missing from the master, registered with jcnt 0, and
// unregistered with a comma in his name.
class PatternCsvTest : public SubjrollTest {
protected:
    void SetUp() override
    {
        SubjrollTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // pt_0 to pt_4 give the mark text for each slot value and pt_h1 to pt_h3 the first three
        // headings; the comma in pt_h3 forces quotes in the heading line.
        sql(ctx.master,
            QStringLiteral("INSERT INTO 外部出力パターン (pt_no, pt_name, pt_0, pt_1, pt_2, pt_3, pt_4, pt_h1, pt_h2, pt_h3)"
                           " VALUES (2, '二', '×', '出', '遅', '早', '遅早', '番号', '名前', '備考,欄')"));
        // Dates are given as YY/MM/DD and appear as M/D headings; two lessons on the same day give
        // two columns.
        addLessonList(QStringLiteral("K1"), {"26/04/10", "26/05/06", "26/05/06"});
        addStudent(QStringLiteral("1001"), QStringLiteral("山田 太郎"), QStringLiteral("A組"));
        addStudent(QStringLiteral("1004"), QStringLiteral("田中 次郎"));
        addStudent(QStringLiteral("1006"), QStringLiteral("鈴木,一郎"), QStringLiteral("B"));
        enrol(QStringLiteral("1001"), QStringLiteral("K1"));
        enrol(QStringLiteral("1004"), QStringLiteral("K1"));
        // The rates agree with the second count taken as a percentage of the first: 1 of 3 gives
        // 33.3. 1004 has a first count of 0, and unregistered rows get no rate.
        addTally(QStringLiteral("K1"), QStringLiteral("1001"), {"1", "0", ""}, 3, 1);
        addTally(QStringLiteral("K1"), QStringLiteral("1003"), {"2", "5", QVariant()}, 3, 0);
        addTally(QStringLiteral("K1"), QStringLiteral("1004"), {QVariant(), "3", "4"}, 0, 2);
        addTally(QStringLiteral("K1"), QStringLiteral("1006"), {"0", "1", "4"}, 3, 2);
        state.selectedSubjectCode = QStringLiteral("K1");
    }
    // The pattern's three headings, one column per lesson date, then the rate.
    const QString heading = QStringLiteral("番号,名前,\"備考,欄\",4/10,5/6,5/6,出席率");
    const QString line1001 = QStringLiteral("1001,山田 太郎,A組,出,×,×,33.3");
    // 1003 is missing from the master, so the row shows a placeholder name and an empty remark;
    // its unregistered slots "5" and unset give no mark.
    const QString line1003 = QStringLiteral("1003,＊＊　＊＊,,遅,,,");
    // For registered 1004, an unset slot gets pt_0, "3" gets pt_3 and "4" gets pt_4.
    const QString line1004 = QStringLiteral("1004,田中 次郎,,×,早,遅早,");
    const QString line1006 = QStringLiteral("1006,\"鈴木,一郎\",B,,出,遅早,");
};

TEST_P(PatternCsvTest, TheExportWindowWritesUtf16WithAByteOrderMarkAndCrLfThenCloses)
{
    QWidget* window = showPatternExport(state);
    auto* picker = control<QComboBox>(window, QStringLiteral("fpt"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("1-標準"));
    // Index 1 must be pattern 2, since the expected heading uses its texts.
    choose(picker, 1);
    const QString file = path(QStringLiteral("pattern.csv"));
    dialogs.fileNames = {file};
    click(window, QStringLiteral("Command1"));

    const QByteArray bytes = fileBytes(file);
    EXPECT_EQ(bytes, utf16Lines({heading, line1001, line1003, line1004, line1006}));
    // FF FE, then "番" (U+756A) little-endian; the last line ends CR LF too.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("fffe6a75")));
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("0d000a00")));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("ＣＳＶ出力しました")});
    EXPECT_EQ(common::savedValue(ctx.master, common::PatternCsv), file);
    // After a successful export, the window is expected to have closed.
    EXPECT_EQ(openWindow(QStringLiteral("外部出力")), nullptr);

    // Reviewing by attendance changes the row order: 1003 now comes before 1001.
    state.reviewOrder = ReviewOrder::ByAttended;
    dialogs.fileNames = {file};
    EXPECT_EQ(ExportPatternCsv(state, QStringLiteral("2-二")), CsvExportEnd::Written);
    EXPECT_EQ(fileBytes(file), utf16Lines({heading, line1003, line1001, line1004, line1006}));
}

// A lesson list with no dates gives pattern 1's headings with only the rate column after them, and
// a 0-of-0 rate is left empty.
TEST_P(PatternCsvTest, ALessonListWithoutLessonsGivesHeadingsAndRatesOnly)
{
    addLessonList(QStringLiteral("K4"), {});
    enrol(QStringLiteral("1001"), QStringLiteral("K4"));
    addTally(QStringLiteral("K4"), QStringLiteral("1001"), {}, 0, 0);
    state.selectedSubjectCode = QStringLiteral("K4");
    const QString file = path(QStringLiteral("k4.csv"));
    dialogs.fileNames = {file};
    EXPECT_EQ(ExportPatternCsv(state, QStringLiteral("1-標準")), CsvExportEnd::Written);
    EXPECT_EQ(fileBytes(file), utf16Lines({QStringLiteral("学籍番号,氏名,備考,出席率"), QStringLiteral("1001,山田 太郎,A組,")}));
}

TEST_P(PatternCsvTest, ARefusalIsToldAndLeavesAnExistingFileAsItWas)
{
    // K3 has a tally row but no lesson list, while K2 has neither.
    addTally(QStringLiteral("K3"), QStringLiteral("1001"), {"1"}, 1, 1);
    struct Case {
        QString subject;
        QString picker;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("K1"), QString(), QStringLiteral("出力パターンを選択してください")},
        {QStringLiteral("K1"), QStringLiteral("9-なし"), QStringLiteral("外部出力パターンが設定されていません")},
        {QStringLiteral("K1"), QStringLiteral("abc"), QStringLiteral("外部出力パターンが設定されていません")},
        {QStringLiteral("K2"), QStringLiteral("2-二"), QStringLiteral("科目別出欠状況データがありません")},
        {QStringLiteral("K3"), QStringLiteral("2-二"), QStringLiteral("出欠更新がされていません")},
    };
    const QString existing = path(QStringLiteral("existing.csv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        {
            QFile old(existing);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        dialogs.messages.clear();
        state.selectedSubjectCode = c.subject;
        dialogs.fileNames = {existing};
        ExportPatternCsv(state, c.picker);
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(fileBytes(existing), QByteArray("old"));
        // The folder is remembered as soon as a file is chosen.
        EXPECT_EQ(common::savedValue(ctx.master, common::PatternCsv), existing);
    }

    dialogs.messages.clear();
    // An empty file name cancels the export without any message.
    dialogs.fileNames = {QString()};
    EXPECT_EQ(ExportPatternCsv(state, QStringLiteral("2-二")), CsvExportEnd::Cancelled);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

VELMORA_ON_BOTH_ENGINES(PatternCsvTest);
