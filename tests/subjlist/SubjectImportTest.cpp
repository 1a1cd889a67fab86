#include "SubjlistFixture.h"
#include "routines/SubjectImport.h"

using namespace subjlist;

class SubjectImportTest : public SubjlistTest {
protected:
    void SetUp() override
    {
        SubjlistTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addSubject(QStringLiteral("OLD"), QStringLiteral("旧科目"), 10, 5);
    }
    ImportEnd import(const QByteArray& bytes)
    {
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
                                                 "P01,物理,,15\n"));
    EXPECT_EQ(import(file), ImportEnd::Imported);
    EXPECT_TRUE(dialogs.messages.isEmpty()); // the window says 取込みました once it has filled its list
    EXPECT_EQ(subjects(), (QStringList{QStringLiteral(" E01 |\"英語\"|40|20"), QStringLiteral("K01|国語|<null>|<null>"),
                                       QStringLiteral("M01|数学|30|<null>"), QStringLiteral("P01|物理|<null>|15"),
                                       QStringLiteral("S01||<null>|<null>")}));
}

TEST_P(SubjectImportTest, ABadFileIsRefusedWholeAndTheSubjectsStayAsTheyWere)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {"repeated code", cp932(QStringLiteral("A,一\r\nB,二\r\nA,三\r\n")),
         QStringLiteral("取込エラーです\n3行目：科目「A」が重複しています")},
        {"line without a name", cp932(QStringLiteral("A,一\r\nB\r\n")),
         QStringLiteral("取込エラーです\n2行目：科目と科目名がありません")},
        {"empty line", cp932(QStringLiteral("A,一\r\n\r\nB,二\r\n")),
         QStringLiteral("取込エラーです\n2行目：科目と科目名がありません")},
        {"not CP932", QByteArray("A,\x81\r\n"), QStringLiteral("取込エラーです\n1行目：文字を読み取れません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        EXPECT_EQ(import(c.bytes), ImportEnd::Refused);
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(subjects(), QStringList{QStringLiteral("OLD|旧科目|10|5")});
    }
}

TEST_P(SubjectImportTest, AMissingFileOrAFailingStoreLeavesTheSubjects)
{
    EXPECT_EQ(ImportSubjects(ctx.master, path(QStringLiteral("none.txt"))), ImportEnd::Refused);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("取込エラーです\n")));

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
    EXPECT_EQ(ImportSubjects(ctx.master, QString()), ImportEnd::NoPath);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("科目ファイルを指定してください")});
    EXPECT_EQ(subjects().size(), 1);
}

VELMORA_ON_BOTH_ENGINES(SubjectImportTest);
