/*
 * Tests importing a comma-separated subject file into the master database. ImportSubjects replaces
 * every subject when the whole file is good. Otherwise it refuses, shows one message made of a
 * heading and the reason, and leaves the subjects as they were. readSubjectFile reads one line at
 * a time, hands each checked row to a callback, and returns an empty string or the reason for
 * refusing. The OLD subject added in SetUp shows that a refusal changed nothing.
 */
#include "SubjlistFixture.h"
#include "routines/SubjectImport.h"
#include <QBuffer>

using namespace subjlist;

class SubjectImportTest : public SubjlistTest {
protected:
    void SetUp() override
    {
        SubjlistTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every refused import must leave exactly this row.
        addSubject(QStringLiteral("OLD"), QStringLiteral("旧科目"), 10, 5);
    }
    ImportEnd import(const QByteArray& bytes)
    {
        // Writes the bytes to a file in the fixture folder and imports that path.
        writeBytes(QStringLiteral("subjects.txt"), bytes);
        return ImportSubjects(ctx.master, path(QStringLiteral("subjects.txt")));
    }
};

TEST_P(SubjectImportTest, TheFileReplacesEverySubjectTakingFieldsAsTheyStand)
{
    const QByteArray file = cp932(QStringLiteral("K01,国語\r\n"
                                                 "M01,数学,30\r\n"
                                                 " E01 ,\"英語\",40,20,余り,もっと\r\n"
                                                 "S01,,abc,\r\n"
                                                 "P01,物理,,15\n")
                                  // Digits followed by text are no number, however many: no value.
                                  + QStringLiteral("C01,化学,") + QString(400, u'9') + QStringLiteral("回,")
                                  + QString(400, u'9') + QStringLiteral("x\r\n"));
    // Fields are taken as they stand. The blanks around " E01 " and the quotes around 英語 are kept,
    // fields past the fourth are ignored, and an LF-only line end is accepted. An empty or
    // non-numeric count is stored as null.
    EXPECT_EQ(import(file), ImportEnd::Imported);
    EXPECT_TRUE(dialogs.messages.isEmpty()); // the window says 取込みました once it has filled its list
    // The helper returns rows ordered by code, so " E01 ", with its leading blank, comes first.
    EXPECT_EQ(subjects(), (QStringList{QStringLiteral(" E01 |\"英語\"|40|20"), QStringLiteral("C01|化学|<null>|<null>"),
                                       QStringLiteral("K01|国語|<null>|<null>"), QStringLiteral("M01|数学|30|<null>"),
                                       QStringLiteral("P01|物理|<null>|15"), QStringLiteral("S01||<null>|<null>")}));
}

TEST_P(SubjectImportTest, ABadFileIsRefusedWholeAndTheSubjectsStayAsTheyWere)
{
    // Blank-only lines, including one holding a tab or an ideographic space, count as empty. A
    // file made only of such lines or of bare line ends has no subject, and an empty line between
    // subjects is refused as a line without code and name.
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    // 309 nines exceed the largest double, about 1.8e308, so they read as infinity and are refused
    // as too many digits, whatever the sign. The 400 nines followed by text in the first test are
    // no number at all and give null instead.
    const Case cases[] = {
        {"repeated code", cp932(QStringLiteral("A,一\r\nB,二\r\nA,三\r\n")),
         QStringLiteral("取込エラーです\n3行目：科目「A」が重複しています")},
        {"line without a name", cp932(QStringLiteral("A,一\r\nB\r\n")),
         QStringLiteral("取込エラーです\n2行目：科目と科目名がありません")},
        {"empty line", cp932(QStringLiteral("A,一\r\n\r\nB,二\r\n")),
         QStringLiteral("取込エラーです\n2行目：科目と科目名がありません")},
        {"not CP932", QByteArray("A,\x81\r\n"), QStringLiteral("取込エラーです\n1行目：文字を読み取れません")},
        {"empty file", QByteArray(), QStringLiteral("取込エラーです\n科目ファイルに科目がありません")},
        {"line ends only", QByteArray("\r\n\r\n"),
         QStringLiteral("取込エラーです\n科目ファイルに科目がありません")},
        {"blanks only", cp932(QStringLiteral(" \r\n\t\r\n　\n")),
         QStringLiteral("取込エラーです\n科目ファイルに科目がありません")},
        {"empty code", cp932(QStringLiteral("A,一\r\n,二\r\n")),
         QStringLiteral("取込エラーです\n2行目：科目がありません")},
        {"NUL in the code", QByteArray("A,x\r\nB\0,y\r\n", 12),
         QStringLiteral("取込エラーです\n2行目：科目に使えない文字があります")},
        {"control character in the code", cp932(QStringLiteral("A\tB,一\r\n")),
         QStringLiteral("取込エラーです\n1行目：科目に使えない文字があります")},
        {"NUL in the name", QByteArray("A,x\0y\r\n", 8),
         QStringLiteral("取込エラーです\n1行目：科目名に使えない文字があります")},
        {"code longer than the column",
         cp932(QStringLiteral("A,一\r\n") + QString(256, u'K') + QStringLiteral(",二\r\n")),
         QStringLiteral("取込エラーです\n2行目：科目が長すぎます")},
        {"name longer than the column", cp932(QStringLiteral("A,") + QString(256, u'名') + QStringLiteral("\r\n")),
         QStringLiteral("取込エラーです\n1行目：科目名が長すぎます")},
        {"CR-only line ends", cp932(QStringLiteral("1053,国語,30,20\rZZ6,数学,30,20\r")),
         QStringLiteral("取込エラーです\n1行目：改行がCRだけです（改行はCR LFかLFにしてください）")},
        {"a CR inside the second line", cp932(QStringLiteral("A,一\r\nB,二\rC,三\r\n")),
         QStringLiteral("取込エラーです\n2行目：改行がCRだけです（改行はCR LFかLFにしてください）")},
        {"CR-only line ends in a file longer than a line may be", cp932(QStringLiteral("S1,科目名\r").repeated(400)),
         QStringLiteral("取込エラーです\n1行目：改行がCRだけです（改行はCR LFかLFにしてください）")},
        {"a minimum with more digits than a number holds (read as infinity)",
         cp932(QStringLiteral("A,一,30,20\r\nB,二,30,") + QString(400, u'9') + QStringLiteral("\r\n")),
         QStringLiteral("取込エラーです\n2行目：最低出席回数の桁数が多すぎます")},
        {"a planned number with more digits than a number holds",
         cp932(QStringLiteral("A,一,") + QString(400, u'9') + QStringLiteral(",20\r\n")),
         QStringLiteral("取込エラーです\n1行目：授業回数の桁数が多すぎます")},
        {"a negative planned number with more digits than a number holds, and no minimum",
         cp932(QStringLiteral("A,一,30,20\r\nB,二,30,20\r\nC,三,-") + QString(309, u'9') + QStringLiteral("\r\n")),
         QStringLiteral("取込エラーです\n3行目：授業回数の桁数が多すぎます")},
        {"a minimum with more digits than a number holds, in blanks and after a good planned number",
         cp932(QStringLiteral("A,一,30, ") + QString(309, u'9') + QStringLiteral(" ,余り\r\n")),
         QStringLiteral("取込エラーです\n1行目：最低出席回数の桁数が多すぎます")},
        {"a 20 MB line",
         cp932(QStringLiteral("A,一\r\n")) + QByteArray(20 * 1024 * 1024, 'x') + QByteArray("\r\nB,b\r\n"),
         QStringLiteral("取込エラーです\n2行目：行が長すぎます")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared for each case, so each one is compared alone.
        dialogs.messages.clear();
        EXPECT_EQ(import(c.bytes), ImportEnd::Refused);
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(subjects(), QStringList{QStringLiteral("OLD|旧科目|10|5")});
    }
}

TEST_P(SubjectImportTest, CodesAndNamesUpToTheColumnsLengthAreTaken)
{
    // Both columns take 255 characters, and 256 are refused. 255 '名' take more CP932 bytes than
    // characters, so the limit counts characters. The 200 '余' sit in an ignored fifth field.
    const QString code(255, u'K');
    const QString name(255, u'名');
    EXPECT_EQ(import(cp932(code + u',' + name + QStringLiteral(",1,1,") + QString(200, u'余') + QStringLiteral("\r\n"))),
              ImportEnd::Imported);
    EXPECT_EQ(subjects(), QStringList{code + u'|' + name + QStringLiteral("|1|1")});
}

TEST(SubjectFileReading, EachLineIsCheckedAndHandedOnAsItIsRead)
{
    // A long file is never held whole: the first subject goes on before the rest is read ...
    QByteArray bytes;
    // Lines run from "S0,name\r\n" to "S19999,name\r\n", about 249,000 bytes in all, well past the
    // 64 KiB bound checked below.
    for (int i = 0; i < 20000; ++i)
        bytes += "S" + QByteArray::number(i) + ",name\r\n";
    QBuffer file(&bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int taken = 0;
    qint64 readWhenFirstTaken = -1;
    EXPECT_EQ(readSubjectFile(file, [&](const SubjectRow&) {
                  // The read position is recorded when the first row arrives. Staying under 64 KiB
                  // shows rows are handed on before the file is read through.
                  if (taken++ == 0)
                      readWhenFirstTaken = file.pos();
              }),
              QString());
    EXPECT_EQ(taken, 20000);
    EXPECT_LT(readWhenFirstTaken, 64 * 1024);

    // ... and a line too long for the columns is refused without reading the rest of it.
    QByteArray huge = QByteArray("A,x\r\n") + QByteArray(20 * 1024 * 1024, 'x') + "\r\n";
    QBuffer longLine(&huge);
    ASSERT_TRUE(longLine.open(QIODevice::ReadOnly));
    EXPECT_EQ(readSubjectFile(longLine, [](const SubjectRow&) {}), QStringLiteral("2行目：行が長すぎます"));
    // Reading stops within 64 KiB of the start, though the line runs to 20 MiB.
    EXPECT_LT(longLine.pos(), 64 * 1024);
}

TEST_P(SubjectImportTest, AMissingFileOrAFailingStoreLeavesTheSubjects)
{
    // A file that does not exist is refused with the same message heading.
    EXPECT_EQ(ImportSubjects(ctx.master, path(QStringLiteral("none.txt"))), ImportEnd::Refused);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("取込エラーです\n")));

    // Makes inserting KMNO B into Subjlist fail. A comes before B in the file, so finding only OLD
    // afterwards shows the replacement is kept or undone as a whole.
    failOnInsert(ctx.master, QStringLiteral("Subjlist"), QStringLiteral("KMNO"), QStringLiteral("B"),
                 QStringLiteral("fail_subject_b"));
    dialogs.messages.clear();
    EXPECT_EQ(import(cp932(QStringLiteral("A,一\r\nB,二\r\nC,三\r\n"))), ImportEnd::Refused);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("取込エラーです\n")));
    EXPECT_EQ(subjects(), QStringList{QStringLiteral("OLD|旧科目|10|5")});
}

TEST_P(SubjectImportTest, AnEmptyPathIsToldAndNothingChanges)
{
    // An empty path is told apart from a missing file: NoPath instead of Refused, with its own
    // message.
    EXPECT_EQ(ImportSubjects(ctx.master, QString()), ImportEnd::NoPath);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("科目ファイルを指定してください")});
    EXPECT_EQ(subjects().size(), 1);
}

VELMORA_ON_BOTH_ENGINES(SubjectImportTest);
