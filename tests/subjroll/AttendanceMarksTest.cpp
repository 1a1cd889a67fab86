/*
 * Tests the attendance marks and the CSV quoting rule. Through markText, a registered student's
 * unset, Null, empty or "0" slot gives the slash mark, while an unregistered student gets nothing.
 * Values 1 to 4 give the same mark to both, and any other value gives none. A CSV field is quoted
 * only when it holds a comma, a quote or a line break, and an inner quote is doubled.
 */
#include "common/CsvFields.h"
#include "routines/AttendanceMarks.h"
#include <gtest/gtest.h>

using subjroll::AttendanceMark;

TEST(AttendanceMarks, EverySlotValueGivesItsMarkForARegisteredAndAnUnregisteredStudent)
{
    struct Case {
        QVariant slot;
        QString registered;
        QString unregistered;
    };
    const Case cases[] = {
        {QVariant(), QStringLiteral("／"), QString()},                           // unset
        {QVariant(QMetaType(QMetaType::QString)), QStringLiteral("／"), QString()}, // Null text
        {QString(""), QStringLiteral("／"), QString()},
        {QStringLiteral("0"), QStringLiteral("／"), QString()},
        {QStringLiteral("1"), QStringLiteral("○"), QStringLiteral("○")},
        {QStringLiteral("2"), QStringLiteral("遅"), QStringLiteral("遅")},
        {QStringLiteral("3"), QStringLiteral("早"), QStringLiteral("早")},
        {QStringLiteral("4"), QStringLiteral("両"), QStringLiteral("両")},
        {QStringLiteral("5"), QString(), QString()},
        {QStringLiteral("x"), QString(), QString()},
    };
    for (const Case& c : cases) {
        // Unset and Null slots both print as empty text here, so their traces look alike.
        SCOPED_TRACE(c.slot.toString().toStdString());
        EXPECT_EQ(subjroll::markText(subjroll::markOfSlot(c.slot)), c.registered);
        EXPECT_EQ(subjroll::markText(subjroll::markOfUnregisteredSlot(c.slot)), c.unregistered);
    }
}

// A space and an empty field stay unquoted; "a\"b" becomes "a""b" inside quotes.
TEST(CsvFields, OnlyAFieldThatWouldSplitOrBreakTheLineIsQuoted)
{
    EXPECT_EQ(common::csvLineQuotedWhereNeeded({QStringLiteral("1001"), QStringLiteral("山田 太郎"), QString(),
                                                QStringLiteral("山田,太郎"), QStringLiteral("a\"b"),
                                                QStringLiteral("二\r\n行")}),
              QStringLiteral("1001,山田 太郎,,\"山田,太郎\",\"a\"\"b\",\"二\r\n行\""));
}
