/*
 * Checks the touch-correction routines against the raw attendance table. It covers the picker
 * items and their mapping to and from judgement texts, replacing a row's times and re-judging it,
 * recording a judgement for a lesson without times, deleting a row, and looking up a student's
 * name. Every row written and read is keyed by card, kDate, period 1 and kSubject, through the
 * fixture's target key and rawCell.
 */
#include "AuthFixture.h"
#include "routines/TouchCorrection.h"

using namespace rollgate;

TEST(CorrectionPicker, JudgementTextsAndItems)
{
    EXPECT_EQ(JudgementPickerItems(), (QStringList{"0-欠席", "1-出席", "2-遅刻", "3-早退", "4-遅早"}));
    // Each pair is a judgement text and the picker item expected for it. An empty text gives the
    // present item, while the picker's own short form 遅早 matches no item and gives an empty
    // string.
    const std::pair<const char*, const char*> texts[] = {
        {"", "1-出席"}, {"出席", "1-出席"}, {"欠席", "0-欠席"}, {"遅刻", "2-遅刻"},
        {"早退", "3-早退"}, {"遅刻,早退", "4-遅早"}, {"遅早", ""},
    };
    for (const auto& [text, item] : texts)
        EXPECT_EQ(PickerItemForJudgementText(QString::fromUtf8(text)), QString::fromUtf8(item)) << text;
    EXPECT_EQ(JudgementCodeOfPickerText(QStringLiteral("4-遅早")), 4);
    // A text without the numeric prefix of a picker item yields no code.
    EXPECT_FALSE(JudgementCodeOfPickerText(QStringLiteral("遅刻")));
}

class TouchCorrection : public AuthTest {
protected:
    // Reads one column of the card's raw row for the target lesson. The column name is spliced
    // into the SQL text, and a missing row gives an invalid QVariant.
    QVariant rawCell(const QString& card, const QString& columnName)
    {
        return value(ctx.attendance,
                     QStringLiteral("SELECT %1 FROM 出席データ WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?")
                         .arg(columnName),
                     {card, kDate, 1, kSubject});
    }
    const common::LessonKey target{kDate, 1, kSubject};
};

// The typed times replace the row's; the row is judged from them (period 1 starts 08:50).
TEST_P(TouchCorrection, ReplacesTimesAndRejudges)
{
    addRaw(QStringLiteral("1001"), QStringLiteral("08:40:00"), QStringLiteral("09:20:00"), 3, QStringLiteral("早退"));

    // 08:55 is after period 1's 08:50 start, so the row becomes late (2), and with no end time
    // given its stored end time is cleared.
    RecordCorrection(ctx, QStringLiteral("1001"), target, CorrectionTimes{QStringLiteral("08:55:00"), std::nullopt});
    EXPECT_EQ(rawCell("1001", "Stime").toString(), "08:55:00");
    EXPECT_EQ(rawCell("1001", "Etime").toString(), "");
    EXPECT_EQ(rawCell("1001", "Shantei").toInt(), 2);
    EXPECT_EQ(rawCell("1001", "ShanteiN").toString(), QStringLiteral("遅刻"));

    RecordCorrection(ctx, QStringLiteral("1001"), target,
                     CorrectionTimes{QStringLiteral("08:45:00"), QStringLiteral("09:30:00")});
    EXPECT_EQ(rawCell("1001", "Stime").toString(), "08:45:00");
    EXPECT_EQ(rawCell("1001", "Etime").toString(), "09:30:00");
    EXPECT_EQ(rawCell("1001", "Shantei").toInt(), 3);

    // Adding a card that is there already corrects its row.
    RecordCorrection(ctx, QStringLiteral("1001"), target, CorrectionTimes{QStringLiteral("08:49:00"), std::nullopt});
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")), 1);
    // 08:49 is before the start and no end time is given, so the judgement goes back to present
    // (1).
    EXPECT_EQ(rawCell("1001", "Shantei").toInt(), 1);
    EXPECT_EQ(ctx.currentPeriod, 1);
}

TEST_P(TouchCorrection, JudgementOfATimelessLessonAndDeletion)
{
    addRaw(QStringLiteral("1001"), QString(""), QString(""), 1, QString(""));
    addRaw(QStringLiteral("1002"), QString(""), QString(""), 1, QString(""));
    // Code 4 is stored with both texts joined by a comma, and the row keeps its empty times.
    RecordJudgementWithoutTimes(ctx, QStringLiteral("1001"), target, 4);
    EXPECT_EQ(rawCell("1001", "Shantei").toInt(), 4);
    EXPECT_EQ(rawCell("1001", "ShanteiN").toString(), QStringLiteral("遅刻,早退"));
    EXPECT_EQ(rawCell("1001", "Stime").toString(), "");

    // Card 1003 has no row yet, so recording a judgement adds one.
    RecordJudgementWithoutTimes(ctx, QStringLiteral("1003"), target, 0);
    EXPECT_EQ(rawCell("1003", "Shantei").toInt(), 0);
    EXPECT_EQ(rawCell("1003", "ShanteiN").toString(), QStringLiteral("欠席"));

    DeleteTouchRow(ctx, QStringLiteral("1002"), target);
    // An invalid value means the deleted row can no longer be read; the rows of 1001 and 1003
    // remain.
    EXPECT_FALSE(rawCell("1002", "Sgno").isValid());
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")), 2);
}

TEST_P(TouchCorrection, StudentLookup)
{
    addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
    addStudent(QStringLiteral("1002"), QString(""));
    EXPECT_EQ(LookupStudentName(ctx.master, "1001").result, StudentLookupResult::Found);
    EXPECT_EQ(LookupStudentName(ctx.master, "1001").name, QStringLiteral("青木"));
    // A registered card with an empty name counts as a failed lookup, not as found; an unknown
    // card is reported as not registered.
    EXPECT_EQ(LookupStudentName(ctx.master, "1002").result, StudentLookupResult::Failed);
    EXPECT_EQ(LookupStudentName(ctx.master, "9999").result, StudentLookupResult::NotRegistered);
}

// Instantiates the suite so that each TEST_P runs on both engines.
VELMORA_ON_BOTH_ENGINES(TouchCorrection);
