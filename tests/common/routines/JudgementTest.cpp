#include "common/Judgement.h"
#include <gtest/gtest.h>

TEST(Judgement, TextsAndPickerLabels)
{
    const char* texts[] = {"欠席", "", "遅刻", "早退", "遅刻,早退"};
    const char* labels[] = {"0-欠席", "1-出席", "2-遅刻", "3-早退", "4-遅早"};
    for (int code = 0; code <= 4; ++code) {
        EXPECT_EQ(common::judgementText(code), QString::fromUtf8(texts[code])) << code;
        EXPECT_EQ(common::judgementPickerLabel(code), QString::fromUtf8(labels[code])) << code;
    }
    // Present's empty text is bound into SQL; a null string would be stored as a missing value.
    EXPECT_FALSE(common::judgementText(1).isNull());
}
