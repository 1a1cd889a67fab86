#include "SubjlistFixture.h"
#include "routines/SubjectMaster.h"

using namespace subjlist;

class SubjectMasterTest : public SubjlistTest {};

TEST_P(SubjectMasterTest, SavingComparesTheNumbersTheBoxesBeginWithAndStoresOnlyWholeNumbers)
{
    const QString aboveMinimum = QStringLiteral("最低出席回数がちがいます");
    const QString plannedTooLong = QStringLiteral("授業回数の桁数が多すぎます");
    const QString minimumTooLong = QStringLiteral("最低出席回数の桁数が多すぎます");
    const QString nines(400, u'9'); // a number past a double's range, read as infinity
    struct Case {
        QString planned;
        QString minimum;
        QString stored;  // empty when refused
        QString refusal = {}; // the message when refused
    };
    const Case cases[] = {
        {"30", "30", "K|国語|30|30"},                  // a minimum equal to the planned number is stored
        {"30", "31", "", aboveMinimum},               // one more is refused
        {"", "", "K|国語|0|0"},                        // empty boxes store 0 and 0
        {"abc", "1", "", aboveMinimum},               // letters compare as 0
        {"abc", "", "K|国語|0|0"},                     // and store as 0
        {"12.5", "12", "K|国語|12.5|12"},              // a fraction is a number
        {"10", "5回", "K|国語|10|0"},                  // compared as 5, stored as 0: the box is not a number
        // A number with too many digits for its column is refused, whatever the other box holds ...
        {nines, "20", "", plannedTooLong},
        {"30", nines, "", minimumTooLong},
        {nines, nines, "", plannedTooLong},
        {"30", QStringLiteral("-") + nines, "", minimumTooLong},
        // ... while digits followed by text are no number, stored as 0 like any such box.
        {nines + QStringLiteral("回"), "20", "K|国語|0|20"},
    };
    for (const Case& c : cases) {
        sql(ctx.master, QStringLiteral("DELETE FROM Subjlist"));
        dialogs.messages.clear();
        const SaveEnd end = SaveSubject(ctx.master, {QStringLiteral("K"), QStringLiteral("国語"), c.planned, c.minimum});
        SCOPED_TRACE((c.planned.left(20) + QStringLiteral(" / ") + c.minimum.left(20)).toStdString());
        if (c.stored.isEmpty()) {
            EXPECT_NE(end, SaveEnd::Stored);
            EXPECT_EQ(dialogs.messages, QStringList{c.refusal});
            EXPECT_TRUE(subjects().isEmpty());
        } else {
            EXPECT_EQ(end, SaveEnd::Stored);
            EXPECT_TRUE(dialogs.messages.isEmpty());
            EXPECT_EQ(subjects(), QStringList{c.stored});
        }
    }
}

TEST_P(SubjectMasterTest, SavingAnExistingCodeChangesItAndARefusedChangeKeepsWhatWasStored)
{
    addSubject(QStringLiteral("K"), QStringLiteral("国語"), 30, 20);
    addSubject(QStringLiteral("M"), QStringLiteral("数学"), 20, 10);
    EXPECT_EQ(SaveSubject(ctx.master, {QStringLiteral("K"), QStringLiteral("現代文"), QStringLiteral("35"),
                                       QStringLiteral("25")}),
              SaveEnd::Stored);
    EXPECT_EQ(SaveSubject(ctx.master, {QStringLiteral("M"), QStringLiteral("代数"), QStringLiteral("5"),
                                       QStringLiteral("6")}),
              SaveEnd::MinimumAbovePlanned);
    // A number with too many digits changes nothing either.
    EXPECT_EQ(SaveSubject(ctx.master, {QStringLiteral("K"), QStringLiteral("古文"), QString(400, u'9'),
                                       QStringLiteral("25")}),
              SaveEnd::PlannedBeyondRange);
    EXPECT_EQ(SaveSubject(ctx.master, {QStringLiteral("M"), QStringLiteral("幾何"), QStringLiteral("20"),
                                       QString(400, u'9')}),
              SaveEnd::MinimumBeyondRange);
    // An empty code is a subject like any other.
    EXPECT_EQ(SaveSubject(ctx.master, {QString(), QString(), QString(), QString()}), SaveEnd::Stored);
    EXPECT_EQ(subjects(), (QStringList{QStringLiteral("||0|0"), QStringLiteral("K|現代文|35|25"),
                                       QStringLiteral("M|数学|20|10")}));
}

TEST_P(SubjectMasterTest, DeletingASubjectLeavesItsRegistrationsAndOtherSubjects)
{
    addSubject(QStringLiteral("K"), QStringLiteral("国語"));
    addSubject(QStringLiteral("M"), QStringLiteral("数学"));
    sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES ('1001', 'K')"));
    DeleteSubject(ctx.master, QStringLiteral("K"));
    EXPECT_EQ(subjects(), QStringList{QStringLiteral("M|数学|0|0")});
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Kamoku = 'K'")), 1);
}

TEST_P(SubjectMasterTest, NumberBoxesShowZeroForNoValueAndWholeNumbersWithoutFraction)
{
    addSubject(QStringLiteral("K"), QVariant(QMetaType::fromType<QString>()),
               QVariant(QMetaType::fromType<double>()), 12.5);
    const auto found = findSubject(ctx.master, QStringLiteral("K"));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->name.isNull());
    EXPECT_EQ(numberText(found->planned), "0");
    EXPECT_EQ(numberText(found->minimum), "12.5");
    EXPECT_EQ(numberText(QVariant(30.0)), "30");
    EXPECT_FALSE(findSubject(ctx.master, QStringLiteral("k")));
}

VELMORA_ON_BOTH_ENGINES(SubjectMasterTest);
