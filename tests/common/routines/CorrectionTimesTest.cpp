/*
 * Runs every case of correctiontimes::kCases through common::checkCorrectionTimes and checks that
 * each result carries either a refusal or rewritten times, never both.
 */
#include "CorrectionTimeCases.h"
#include "common/CorrectionTimes.h"
#include <gtest/gtest.h>

TEST(CorrectionTimes, RewritesAndRefusesTheBoxes)
{
    for (const correctiontimes::Case& c : correctiontimes::kCases) {
        SCOPED_TRACE(std::string(c.entry) + " / " + c.exit);
        const common::CorrectionCheck check =
            common::checkCorrectionTimes(QString::fromUtf8(c.entry), QString::fromUtf8(c.exit), c.periodEnd);
        if (!c.entryOut) {
            ASSERT_TRUE(check.refusal);
            EXPECT_FALSE(check.times);
            EXPECT_EQ(check.refusal->message, QString::fromUtf8(c.refusal));
            EXPECT_EQ(check.refusal->exitBox, c.exitBox);
            continue;
        }
        ASSERT_TRUE(check.times);
        EXPECT_FALSE(check.refusal);
        EXPECT_EQ(check.times->entry, QString::fromUtf8(c.entryOut));
        // A null exitOut expects no exit time; value_or makes an absent exit compare as empty.
        EXPECT_EQ(check.times->exit.value_or(QString()), QString::fromUtf8(c.exitOut ? c.exitOut : ""));
    }
}
