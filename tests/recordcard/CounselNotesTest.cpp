#include "CardFixture.h"
#include "recordcard/routines/CounselNotes.h"
#include "common/StudentPhoto.h"
#include "recordcard/routines/SubjectSummary.h"

using namespace recordcard;

class CounselNotesTest : public CardTest {
protected:
    EntryForm form(const QString& title, const QString& note, const QString& set, const QString& day = "26/06/15")
    {
        EntryForm f;
        f.studentNo = "S01";
        f.dateText = day;
        f.title = title;
        f.note = note;
        f.questionSetText = set;
        return f;
    }
};

TEST_P(CounselNotesTest, HistoryIsOldestFirstWithShortTitlesAndAnswersOnlyForASet)
{
    addNote("S01", "24/06/01", "", QStringLiteral("題のない記録\n二行目"));
    addNote("S01", "24/05/01", QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"), "note", 2,
            {5, 4, 3, 2, 1});
    addNote("S02", "24/05/02", "other", "other");
    const std::vector<HistoryRow> rows = LoadEntryHistory(ctx.attendance, "S01");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date, "24/05/01");
    EXPECT_EQ(rows[0].content, QStringLiteral("一二三四五六七八九十一二三四五六七八九十"));
    EXPECT_EQ(rows[0].questionSet, 2);
    EXPECT_EQ(rows[0].answers, (Answers{5, 4, 3, 2, 1}));
    EXPECT_EQ(rows[1].content, QStringLiteral("題のない記録\n二行目"));
    EXPECT_EQ(rows[1].questionSet, 0);
}

TEST_P(CounselNotesTest, EntryOfADayInEitherDateForm)
{
    addNote("S01", "24/05/01", "t", "n", 1, {0, 3, 0, 0, 1});
    for (const char* day : {"24/05/01", "2024/05/01", "2024/5/1"}) {
        const auto entry = LoadEntry(ctx.attendance, "S01", QString::fromUtf8(day));
        ASSERT_TRUE(entry.has_value()) << day;
        EXPECT_EQ(entry->title, "t");
        EXPECT_EQ(entry->answers, (Answers{0, 3, 0, 0, 1}));
    }
    EXPECT_FALSE(LoadEntry(ctx.attendance, "S01", "").has_value());
    EXPECT_FALSE(LoadEntry(ctx.attendance, "S01", "24/13/01").has_value());
    EXPECT_FALSE(LoadEntry(ctx.attendance, "S02", "24/05/01").has_value());
}

TEST_P(CounselNotesTest, SaveRules)
{
    // Only a title: an empty note, no question set, no answers.
    EXPECT_EQ(SaveEntry(ctx.attendance, form("面談", "", "")), SaveOutcome::Saved);
    EXPECT_EQ(storedEntry("S01", "26/06/15"), QStringLiteral("面談||0|0|0|0|0|0"));

    // A set with ticks: "非常良い" and "普通" of question 2 store the lower, 3; question 5 "悪い" stores 1.
    EntryForm withSet = form("面談", "話した", "1");
    withSet.ticks[1][0] = true;
    withSet.ticks[1][2] = true;
    withSet.ticks[4][4] = true;
    EXPECT_EQ(SaveEntry(ctx.attendance, withSet), SaveOutcome::Saved);
    EXPECT_EQ(storedEntry("S01", "26/06/15"), QStringLiteral("面談|話した|1|0|3|0|0|1"));

    // Set "0" (or an empty box) rewrites the texts but leaves the stored set and answers alone.
    EXPECT_EQ(SaveEntry(ctx.attendance, form("再面談", "", "0")), SaveOutcome::Saved);
    EXPECT_EQ(storedEntry("S01", "26/06/15"), QStringLiteral("再面談||1|0|3|0|0|1"));

    // A set box that holds no whole number keeps the texts and the stored set.
    EXPECT_EQ(SaveEntry(ctx.attendance, form("三回目", "x", "abc")), SaveOutcome::SavedWithoutQuestionSet);
    EXPECT_EQ(storedEntry("S01", "26/06/15"), QStringLiteral("三回目|x|1|0|3|0|0|1"));

    // Nothing typed: the entry of the day is neither changed nor deleted. A bad date stores nothing.
    EXPECT_EQ(SaveEntry(ctx.attendance, form("", "", "")), SaveOutcome::NothingToSave);
    EXPECT_EQ(SaveEntry(ctx.attendance, form("t", "n", "", "26/02/30")), SaveOutcome::BadDate);
    // A four-digit date is stored in the short form, one row per student and day.
    EXPECT_EQ(SaveEntry(ctx.attendance, form("四回目", "y", "", "2026/06/15")), SaveOutcome::Saved);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 分析データ_MSG"), 1);
    EXPECT_EQ(storedEntry("S01", "26/06/15"), QStringLiteral("四回目|y|1|0|3|0|0|1"));
}

TEST_P(CounselNotesTest, SubjectSummaryRowsFollowTheRegistrations)
{
    addSubject("K1", QStringLiteral("国語"), 30, 20);
    addSubject("K2", QStringLiteral("数学"), 30, 20);
    addSubject("K3", QStringLiteral("体育"), 30, 0);
    registerFor("S01", "K1");
    registerFor("S01", "K9"); // not in Subjlist: no row at all
    registerFor("S01", "K2"); // no tally yet: an empty row at the bottom
    registerFor("S01", "K3");
    addTally("S01", "K1", 12, 9);
    addTally("S01", "K3", 4, 1);
    const SubjectSummary summary = LoadSubjectSummary(ctx, "S01");
    EXPECT_EQ(summary.rowCount, 3);
    ASSERT_EQ(summary.lines.size(), 2u);
    EXPECT_EQ(summary.lines[0].subjectName, QStringLiteral("国語"));
    EXPECT_EQ(summary.lines[0].tally.attended, 9);
    EXPECT_EQ(summary.lines[0].tally.missed(), 3);
    EXPECT_EQ(summary.lines[0].tally.stillToHold(), 18);
    EXPECT_EQ(summary.lines[0].tally.margin(), 7);
    EXPECT_FALSE(summary.lines[0].tally.atRisk());
    EXPECT_EQ(summary.lines[1].subjectName, QStringLiteral("体育"));
    EXPECT_FALSE(summary.lines[1].tally.hasMinimum());
    EXPECT_EQ(LoadSubjectSummary(ctx, "S02").rowCount, 0);
}

VELMORA_ON_BOTH_ENGINES(CounselNotesTest);

TEST(StudentPhoto, OnlyAPlainNumberBecomesAPath)
{
    const struct {
        const char* number;
        bool plain;
    } cases[] = {{"2024001", true}, {"A-12 b", true}, {"", false}, {"..", false}, {"../secret", false},
                 {"a/b", false},   {"/etc/x", false}, {"a\\b", false}, {"x..y", false}};
    for (const auto& c : cases) {
        const QString number = QString::fromUtf8(c.number);
        EXPECT_EQ(common::isPlainFileName(number), c.plain) << c.number;
        const QStringList candidates = common::photoCandidates("/prg", number);
        EXPECT_EQ(candidates.last(), QStringLiteral("/prg/写真/NOIMG.jpg"));
        EXPECT_EQ(candidates.size(), c.plain ? 2 : 1) << c.number;
    }
    EXPECT_EQ(common::photoCandidates("/prg", "2024001").first(), QStringLiteral("/prg/写真/2024001.jpg"));
}
