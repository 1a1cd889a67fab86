/*
 * Tests common::RejudgeLateness, which re-judges the stored rows of one lesson after a lateness
 * limit or a late start is set. The fixture puts the start of period 1 at 09:00:00, inserts rows
 * for card S1 tagged by Stno, and reads a row's Shantei and ShanteiN back by that tag. The first
 * test runs each scenario on an emptied table, with one row from another period and one from
 * another date added. It then compares every row's code with the expected one. The second test
 * checks that bad arguments throw and change nothing, and that a caller's uncommitted transaction
 * takes the re-judging back.
 */
#include "TestDatabases.h"
#include "common/Judgement.h"
#include "common/LatenessRejudge.h"
#include "platform/Database.h"
#include <vector>

namespace {

// One raw row; Stno, which nothing in the system writes, labels it so that duplicates can be told apart.
struct Row {
    // Written to Stno and must be unique within a scenario, since judgement() reads only the first
    // row that carries it.
    const char* label;
    const char* stime; // nullptr: no value
    // A negative value stores NULL in both Shantei and ShanteiN, so the row has no judgement at
    // all.
    int before;        // -1: no judgement
    // Expected code after re-judging; -1 expects Shantei to stay NULL.
    int after;
    const char* subject = "K01";
};

} // namespace

class LatenessRejudge : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Every scenario measures lateness from here, e.g. with limit 10 the cut-off is 09:10:00.
        ctx.periods.start[1] = QTime(9, 0, 0);
    }

    void insert(const Row& r, const QString& date = QStringLiteral("26/06/15"), int period = 1)
    {
        // Card, Etime and the default date are fixed, so rows of one scenario share a key and only
        // Stno tells them apart.
        sql(ctx.attendance,
            QStringLiteral("INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN, Stno)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            QVariantList{QStringLiteral("S1"), date, period, QString::fromUtf8(r.subject),
             r.stime ? QVariant(QString::fromUtf8(r.stime)) : QVariant(QMetaType::fromType<QString>()),
             QStringLiteral("09:40:00"),
             r.before < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(r.before),
             r.before < 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(common::judgementText(r.before)),
             QString::fromUtf8(r.label)});
    }

    // Code and text of the labelled row; -1 for no judgement.
    std::pair<int, QString> judgement(const char* label)
    {
        // Returns -2 when no row carries the label, so a lost row fails differently from a NULL
        // judgement.
        QSqlQuery q = sql(ctx.attendance, QStringLiteral("SELECT Shantei, ShanteiN FROM 出席データ WHERE Stno = ?"),
                          {QString::fromUtf8(label)});
        if (!q.next())
            return {-2, {}};
        const QVariant code = platform::field(q, QStringLiteral("Shantei"));
        return {code.isNull() ? -1 : code.toInt(), platform::fieldText(q, QStringLiteral("ShanteiN"))};
    }
};

TEST_P(LatenessRejudge, ReJudgesEveryRowOfTheLessonAgainstTheLimitAndTheLateStart)
{
    struct Scenario {
        const char* name;
        int limit;
        const char* lateStart;
        std::vector<Row> rows;
    };
    // With limit 10: a time at or before 09:00:00 becomes 1, a time before 09:10:00 becomes 2
    // (09:09:59 gives 2), and 09:10:00 or later becomes 0. A row judged 3 keeps its 3 here. A late
    // start moves the on-time bound: at 09:05:00, 09:04 gives 1 and 09:12 gives 0. At 09:30:00,
    // 09:20 gives 1 and 09:40 gives 0.
    const std::vector<Scenario> scenarios = {
        {"limit 10 minutes from the period start", 10, "",
         {{"a", "08:59:59", 2, 1}, {"b", "09:00:00", 1, 1}, {"c", "09:00:00", 4, 2}, {"d", "09:05:00", 1, 2},
          {"e", "09:10:00", 1, 0}, {"f", "09:10:00", 0, 0}, {"g", "09:09:59", 0, 2}, {"h", "09:30:00", 3, 3},
          {"i", "08:40:00", 0, 1, "K02"}, {"j", "09:20:00", 4, 0, "K03"},
          // Duplicates of one card and lesson keep their own outcomes.
          {"k", "09:00:00", 2, 1}, {"l", "09:00:00", 4, 2},
          // Not a time of day, or no judgement: nothing to re-judge, the rows stay as they are.
          {"m", "", 2, 2}, {"n", nullptr, 1, 1}, {"o", "??", 2, 2}, {"p", "09:20:00", -1, -1},
          // A time written in the short form is still a time of day.
          {"q", "9:05:00", 1, 2}}},
        {"late start typed before the limit", 10, "09:05:00",
         {{"a", "09:04:00", 2, 1}, {"b", "09:07:00", 2, 2}, {"c", "09:12:00", 2, 0}}},
        {"late start typed after the limit", 10, "09:30:00",
         {{"a", "09:20:00", 1, 1}, {"b", "09:40:00", 1, 0}, {"c", "09:20:00", 2, 1}}},
        {"\"0:00:00\" or no time in the box means the period start", 10, "0:00:00",
         {{"a", "08:59:00", 2, 1}, {"b", "09:05:00", 1, 2}}},
        {"a text that is no time counts as no box", 10, "abc", {{"a", "09:05:00", 1, 2}}},
        {"limit 0", 0, "",
         {{"a", "09:00:01", 1, 0}, {"b", "09:00:00", 2, 1}, {"c", "08:30:00", 0, 1}, {"d", "09:30:00", 3, 3}}},
    };

    for (const Scenario& s : scenarios) {
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
        for (const Row& r : s.rows)
            insert(r);
        // Rows of another period and another date are not part of the lesson.
        insert({"other period", "09:30:00", 1, 1}, QStringLiteral("26/06/15"), 2);
        insert({"other date", "09:30:00", 1, 1}, QStringLiteral("26/06/16"), 1);

        ASSERT_NO_THROW(common::RejudgeLateness(ctx, QStringLiteral("26/06/15"), 1, s.limit,
                                                QString::fromUtf8(s.lateStart)))
            << s.name;
        for (const Row& r : s.rows) {
            const auto [code, text] = judgement(r.label);
            EXPECT_EQ(code, r.after) << s.name << ": " << r.label;
            // The text is checked only where the code changed; unchanged rows keep whatever text
            // they were inserted with.
            if (r.after >= 0 && r.after != r.before) {
                EXPECT_EQ(text, common::judgementText(r.after)) << s.name << ": " << r.label;
            }
        }
        // Both were inserted late with code 1; still 1 shows the re-judging touched only 26/06/15,
        // period 1.
        EXPECT_EQ(judgement("other period").first, 1) << s.name;
        EXPECT_EQ(judgement("other date").first, 1) << s.name;
    }
}

TEST_P(LatenessRejudge, BadLimitChangesNothingAndCallersTransactionDecides)
{
    insert({"a", "09:05:00", 1, 2});
    // Limits 0 and 10 are accepted elsewhere in these tests; 60, -1 and 100 must be refused.
    for (int limit : {60, -1, 100}) {
        EXPECT_THROW(common::RejudgeLateness(ctx, QStringLiteral("26/06/15"), 1, limit), platform::Failure)
            << limit;
    }
    EXPECT_THROW(common::RejudgeLateness(ctx, QStringLiteral("26/13/15"), 1, 10), platform::Failure);
    EXPECT_THROW(common::RejudgeLateness(ctx, QStringLiteral("26/06/15"), 0, 10), platform::Failure);
    // Row a is late against a 10-minute limit, so 1 here proves none of the refused calls wrote
    // anything.
    EXPECT_EQ(judgement("a").first, 1);

    // Inside a caller's transaction the re-judging is part of the caller's work.
    {
        // The transaction goes out of scope without commit, and the next check expects the change
        // gone.
        platform::SqlTransaction transaction(ctx.attendance);
        common::RejudgeLateness(ctx, QStringLiteral("26/06/15"), 1, 10);
        EXPECT_EQ(judgement("a").first, 2);
    }
    EXPECT_EQ(judgement("a").first, 1);
    {
        platform::SqlTransaction transaction(ctx.attendance);
        common::RejudgeLateness(ctx, QStringLiteral("26/06/15"), 1, 10);
        // A second change in the same transaction, so the commit must keep both the re-judging and
        // the new label.
        sql(ctx.attendance, QStringLiteral("UPDATE 出席データ SET Stno = 'z' WHERE Stno = 'a'"));
        transaction.commit();
    }
    EXPECT_EQ(judgement("z").first, 2);
}

VELMORA_ON_BOTH_ENGINES(LatenessRejudge);
