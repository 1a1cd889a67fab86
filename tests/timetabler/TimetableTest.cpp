/*
 * Checks the timetable routines on both database engines. They turn period times into span text,
 * cut the subject code from a picker item, load subject items and period spans, and load and save
 * a weekday's six subject codes in 時間割マスター. The fixture seeds Subjlist out of code order,
 * including an item with no code and one with no name. storeWeekday writes a raw row and stored
 * reads it back with NULL spelled out, so each save is checked against what the table holds.
 */
#include "TestDatabases.h"
#include "routines/Timetable.h"
#include "common/SubjectPicker.h"
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace timetabler;

TEST(TimetableRules, SpanTextAndItemCode)
{
    // Seconds are dropped. With no start the span is empty; with no end it keeps the start and the
    // dash.
    EXPECT_EQ(periodSpanText(QTime(8, 50), QTime(9, 40, 30)), "08:50-09:40");
    EXPECT_EQ(periodSpanText(QTime(13, 5), std::nullopt), "13:05-");
    EXPECT_EQ(periodSpanText(std::nullopt, QTime(9, 40)), "");
    EXPECT_EQ(common::subjectCodeOf("K01-国語"), "K01");
    // The code is the text before the first hyphen, so "K-1-数学-Ⅰ" gives "K" and "-無名" gives "".
    EXPECT_EQ(common::subjectCodeOf("K-1-数学-Ⅰ"), "K");
    EXPECT_EQ(common::subjectCodeOf("-無名"), "");
    EXPECT_EQ(common::subjectCodeOf("K02-"), "K02");
}

class TimetableTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Not in code order: the pickers list the table's own order.
        for (const auto& [code, name] : {std::pair{"K03", "数学"}, {"K01", "国語"}, {"", "無名"}, {"K02", ""}})
            sql(ctx.master, "INSERT INTO Subjlist (KMNO, KMNA) VALUES (?, ?)",
                {QString::fromUtf8(code), QString::fromUtf8(name)});
    }
    void storeWeekday(int weekday, const QVariantList& subjects)
    {
        sql(ctx.master,
            "INSERT INTO 時間割マスター (Kyoubi, \"1jikmno\", \"2jikmno\", \"3jikmno\", \"4jikmno\", \"5jikmno\","
            " \"6jikmno\", Kno, Kname) VALUES (?, ?, ?, ?, ?, ?, ?, 'T1', '先生')",
            QVariantList{weekday} + subjects);
    }
    // The six subject columns of the weekday's row ("NULL" for Null), then Kno.
    QStringList stored(int weekday)
    {
        QStringList values;
        QSqlQuery query = sql(ctx.master,
                              "SELECT \"1jikmno\", \"2jikmno\", \"3jikmno\", \"4jikmno\", \"5jikmno\", \"6jikmno\","
                              " Kno FROM 時間割マスター WHERE Kyoubi = ?",
                              {weekday});
        // A weekday with no row gives an empty list.
        if (query.next())
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        return values;
    }
    // A null of string type, so binding it stores NULL in a text column.
    const QVariant null = QVariant(QMetaType(QMetaType::QString));
};

TEST_P(TimetableTest, SubjectItemsAndPeriodSpans)
{
    // The items follow the table's order, not code order. A missing code or name leaves its side
    // of the hyphen empty.
    EXPECT_EQ(LoadSubjectItems(ctx.master), (QStringList{"K03-数学", "K01-国語", "-無名", "K02-"}));

    // Period 2 has an end but no start, so its span is empty. Period 3 has no end, so its span is
    // "10:50-".
    sql(ctx.master, "UPDATE Periodlist SET FHM1 = '08:50:00', THM1 = '09:40:00', FHM2 = NULL, THM2 = '10:40:00',"
                    " FHM3 = '10:50:00', THM3 = NULL");
    const PeriodTexts spans = LoadPeriodSpans(ctx.master);
    EXPECT_EQ(spans[0], "08:50-09:40");
    EXPECT_EQ(spans[1], "");
    EXPECT_EQ(spans[2], "10:50-");
    sql(ctx.master, "DELETE FROM Periodlist");
    // With no Periodlist row, every span is empty and no message is shown.
    EXPECT_EQ(LoadPeriodSpans(ctx.master), PeriodTexts{});
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(TimetableTest, LoadShowsOnlySubjectsThatAreThere)
{
    EXPECT_EQ(LoadWeekday(ctx.master, 2), PeriodTexts{}); // no row
    // "0", NULL, "K99" and "00" all show as empty. Only codes found in Subjlist are shown.
    storeWeekday(2, {"K01", "0", null, "K99", "K02", "00"});
    const PeriodTexts items = LoadWeekday(ctx.master, 2);
    EXPECT_EQ(items, (PeriodTexts{"K01-国語", "", "", "", "K02-", ""}));
}

TEST_P(TimetableTest, SaveCreatesTheWeekdayRow)
{
    WeekdayChoices choices;
    choices[0] = "K03-数学";
    choices[2] = "-無名"; // an item without a code is stored as 0
    choices[3] = "";      // the empty item chosen on a new row
    SaveWeekday(ctx.master, 1, choices);
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 時間割マスター WHERE Kyoubi = 1"), 1);
    // Periods not chosen and the row's Kno stay NULL in a newly created row.
    EXPECT_EQ(stored(1), (QStringList{"K03", "NULL", "0", "NULL", "NULL", "NULL", "NULL"}));
}

TEST_P(TimetableTest, SaveClearsKeepsOrSetsEachPeriod)
{
    storeWeekday(2, {"K01", "K03", "K01", "K99", "K02", null});
    storeWeekday(3, {"K01", "K01", "K01", "K01", "K01", "K01"});
    WeekdayChoices choices;
    choices[0] = "K01-国語"; // unchanged
    choices[1] = "K02-";     // another subject
    choices[2] = "";         // the empty item chosen: no subject any more
    // choices[3]: a code no longer in Subjlist, shown empty and left alone: kept
    choices[4] = "-無名";    // an item without a code
    choices[5] = "";         // already empty, chosen again
    SaveWeekday(ctx.master, 2, choices);
    // The untouched period keeps K99, the empty choices store NULL, and the codeless item stores
    // 0. The row's Kno T1 is kept.
    EXPECT_EQ(stored(2), (QStringList{"K01", "K02", "NULL", "K99", "0", "NULL", "T1"}));
    // K99 and 0 have no Subjlist item, so they load as empty.
    EXPECT_EQ(LoadWeekday(ctx.master, 2), (PeriodTexts{"K01-国語", "K02-", "", "", "", ""}));
    EXPECT_EQ(stored(3), (QStringList{"K01", "K01", "K01", "K01", "K01", "K01", "T1"})); // other weekdays untouched
}

VELMORA_ON_BOTH_ENGINES(TimetableTest);
