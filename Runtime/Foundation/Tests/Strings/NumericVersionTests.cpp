/*
 * Checks that version texts turn into numbers whose order matches release order.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Strings/NumericVersion.h"

// Components compare as numbers, so 2.6.10 follows 2.6.2p1 although plain text order would reverse
// them. Within one version the letters rank a, b, f, p.
TEST(NumericVersion, OrderFollowsTheVersions)
{
    // Each text is a later version than the one before it.
    const char* const ascending[] = {"",        "1.6.0",   "2.6.1f3", "2.6.2a1", "2.6.2b1", "2.6.2f1",
                                     "2.6.2p1", "2.6.10",  "2.10.0",  "5.2.1a9", "5.2.1f1", "5.2.1f2",
                                     "5.2.2f1", "5.10.0f1", "10.0.0"};
    for (size_t i = 1; i < sizeof(ascending) / sizeof(ascending[0]); ++i)
        EXPECT_LT(GetNumericVersion(ascending[i - 1]), GetNumericVersion(ascending[i]))
            << ascending[i - 1] << " < " << ascending[i];
}

TEST(NumericVersion, EmptyIsZeroAndEqualTextsAreEqual)
{
    EXPECT_EQ(GetNumericVersion(""), 0);
    EXPECT_EQ(GetNumericVersion("5.2.1f1"), GetNumericVersion("5.2.1f1"));
    // Oversized components must not overflow into the sign.
    EXPECT_GT(GetNumericVersion("999.999.999f99999"), 0); // clamped, never negative
}
