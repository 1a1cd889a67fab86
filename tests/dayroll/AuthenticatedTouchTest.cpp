/*
 * Checks common::RecordAuthenticatedTouch case by case. Each case empties the authenticated table
 * and may store a row for card 1001 with given times. It then records one touch and checks that
 * exactly one row is left, plus that row's entry and exit times, judgement code and text, and the
 * returned code. A second test checks that a bad date or time throws platform::Failure and stores
 * nothing.
 */
#include "DayrollFixture.h"
#include "common/AuthenticatedTouch.h"
#include "platform/Failure.h"

using common::TouchMode;

class AuthenticatedTouchTest : public DayrollTest {};

namespace {

// Kept distinct from "" in the cases: a null time and an empty-text time are different stored
// states.
const QVariant kNull; // a column without value

struct TouchCase {
    const char* name;
    bool rowExists;
    // expectedEntry/expectedExit left invalid mean a null column is expected; expectedCode empty
    // means no judgement is made and Shantei stays null.
    QVariant entry, exit; // the stored row's times
    TouchMode mode;
    QString time;
    int period;
    QVariant expectedEntry, expectedExit;
    std::optional<int> expectedCode;
    QString expectedText;
};

} // namespace

// Period 1 starts 08:50.
TEST_P(AuthenticatedTouchTest, PlacesTheTimeAndJudgesTheRow)
{
    const QString late = QStringLiteral("遅刻");
    // Example, the first case: a stored 08:40 to 09:20 row given an entry touch at 09:00 in period
    // 1 keeps 09:00 as entry, an empty exit, and code 2 with the late text, since 09:00 is past
    // the 08:50 start.
    const TouchCase cases[] = {
        {"entry clears both times", true, "08:40:00", "09:20:00", TouchMode::EntryTime, "09:00:00", 1, "09:00:00", "", 2,
         late},
        {"entry at the start is present", true, "09:00:00", kNull, TouchMode::EntryTime, "8:50", 1, "08:50:00", "", 1, ""},
        {"exit of a late row", true, "09:00:00", "", TouchMode::ExitTime, "09:30:00", 1, "09:00:00", "09:30:00", 4,
         QStringLiteral("遅刻,早退")},
        {"exit of a present row", true, "08:45:00", kNull, TouchMode::ExitTime, "09:30:00", 1, "08:45:00", "09:30:00", 3,
         QStringLiteral("早退")},
        {"a later exit replaces", true, "08:45:00", "09:10:00", TouchMode::ExitTime, "09:20:00", 1, "08:45:00",
         "09:20:00", 3, QStringLiteral("早退")},
        {"an earlier exit does not", true, "08:45:00", "09:10:00", TouchMode::ExitTime, "09:00:00", 1, "08:45:00",
         "09:10:00", 3, QStringLiteral("早退")},
        {"before the start moves the entry", true, "08:40:00", kNull, TouchMode::ExitTime, "08:45:00", 1, "08:45:00", kNull,
         1, ""},
        {"the start itself is an exit", true, "08:40:00", kNull, TouchMode::ExitTime, "08:50:00", 1, "08:40:00",
         "08:50:00", 3, QStringLiteral("早退")},
        {"a new row takes the first time as entry", false, kNull, kNull, TouchMode::ExitTime, "09:00:00", 1, "09:00:00",
         kNull, 2, late},
        {"midnight exit of a period without start time", true, "08:40:00", kNull, TouchMode::ExitTime, "0:00:00", 3,
         "08:40:00", "", 2, late},
        {"outside every period: a later time is the exit", true, "09:00:00", kNull, TouchMode::ExitTime, "09:30:00", 0,
         "09:00:00", "09:30:00", std::nullopt, ""},
        {"outside every period: an earlier time is the entry", true, "09:00:00", "09:30:00", TouchMode::ExitTime,
         "08:00:00", 0, "08:00:00", "09:30:00", std::nullopt, ""},
    };
    // Sets period 3's start to midnight, which the period-3 case relies on.
    ctx.periods.start[3] = QTime(0, 0, 0);
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席認証データ"));
        // Period 0 rows are stored without a judgement code and the others with code 1, matching
        // the cases that expect a null Shantei.
        if (c.rowExists)
            addAuthenticated("1001", c.entry, c.exit, c.period == 0 ? QVariant() : QVariant(1), QString(""), c.period);
        // The date in any accepted form is looked up and stored as "yy/mm/dd".
        const std::optional<int> code =
            common::RecordAuthenticatedTouch(ctx, "1001", "2026/6/15", c.time, c.mode, c.period, kSubject);
        // A touch updates the stored row or makes one; it never adds a second.
        EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), 1);
        const QVariant entry = authColumn("1001", "Stime", c.period);
        const QVariant exit = authColumn("1001", "Etime", c.period);
        // The entry is compared as text, with a null column turned into an invalid QVariant to
        // match an invalid expectation.
        EXPECT_EQ(entry.isNull() ? QVariant() : entry.toString(), c.expectedEntry.isValid() ? c.expectedEntry : QVariant());
        // Checked on its own because both null and "" give an empty toString(), so only isNull
        // tells them apart.
        EXPECT_EQ(exit.isNull(), !c.expectedExit.isValid()) << exit.toString().toStdString();
        EXPECT_EQ(exit.toString(), c.expectedExit.toString());
        EXPECT_EQ(code, c.expectedCode);
        if (c.expectedCode) {
            EXPECT_EQ(authColumn("1001", "Shantei", c.period).toInt(), *c.expectedCode);
            EXPECT_EQ(authColumn("1001", "ShanteiN", c.period).toString(), c.expectedText);
        } else {
            EXPECT_TRUE(authColumn("1001", "Shantei", c.period).isNull());
        }
    }
}

TEST_P(AuthenticatedTouchTest, BadDateOrTimeWritesNothing)
{
    // Month 13 and day 40 cannot be looked up as a date.
    EXPECT_THROW(common::RecordAuthenticatedTouch(ctx, "1001", "26/13/40", "09:00:00", TouchMode::EntryTime, 1, kSubject),
                 platform::Failure);
    EXPECT_THROW(common::RecordAuthenticatedTouch(ctx, "1001", kDate, "9時", TouchMode::EntryTime, 1, kSubject),
                 platform::Failure);
    // Neither failed call may leave a row behind.
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), 0);
}

VELMORA_ON_BOTH_ENGINES(AuthenticatedTouchTest);
