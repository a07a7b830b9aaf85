/*
 * Checks the table that links animator attribute names, their CRC-32 hashes and their indices.
 * Lookups run both ways, from hash to index and from index to name, and must agree for each
 * attribute. The table is shared global state, so the fixture builds it before each test and again
 * afterwards, which lets one test clear it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Foundation/Hash/CRC32.h"

using namespace torvane;

class AnimatorAttributeNamesTest : public testing::Test
{
protected:
    void SetUp() override { InitializeAnimatorAttributeTable(); }
    void TearDown() override { InitializeAnimatorAttributeTable(); }  // the Animator class's table stays built
};

TEST_F(AnimatorAttributeNamesTest, NamesMapToTheirIndices)
{
    // Pins the hash that the clearing test looks up as a bare number.
    EXPECT_EQ(CRC32OfText("MotionT.x"), 0x0934FEA1u);
    struct Case
    {
        const char* name;
        int index;
    };
    // The samples sit at group edges. Three T and four Q components make seven, so MotionT starts
    // at 0, RootT at 7 and LeftFootT at 14.
    for (const Case& c : {Case{"MotionT.x", 0}, Case{"MotionQ.w", 6}, Case{"RootT.x", 7}, Case{"RootQ.w", 13},
                          Case{"LeftFootT.x", 14}, Case{"LeftFootQ.w", 20}, Case{"RightHandQ.w", 41},
                          Case{"Spine Front-Back", 42}, Case{"Right Hand In-Out", 93},
                          Case{"LeftHand.Thumb.1 Stretched", 94}, Case{"LeftHand.Thumb.Spread", 95},
                          Case{"LeftHand.Little.3 Stretched", 113}, Case{"RightHand.Thumb.1 Stretched", 114},
                          Case{"SpineTDOF.x", 134}, Case{"LeftUpperLegTDOF.z", 145}, Case{"RightShoulderTDOF.z", 154}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindAnimatorAttributeIndex(CRC32OfText(c.name)), c.index);
        EXPECT_STREQ(GetAnimatorAttributeName(c.index), c.name);
    }
    // Names that are no attribute, and a name's CRC-32 without its last character.
    EXPECT_EQ(FindAnimatorAttributeIndex(CRC32OfText("MotionT.w")), -1);
    EXPECT_EQ(FindAnimatorAttributeIndex(CRC32OfText("Hips")), -1);
    EXPECT_EQ(FindAnimatorAttributeIndex(0), -1);
    EXPECT_EQ(FindAnimatorAttributeIndex(0xFFFFFFFFu), -1);
}

TEST_F(AnimatorAttributeNamesTest, EveryNameIsDistinctAndFindsItsOwnIndex)
{
    std::set<std::string> names;
    for (int i = 0; i < kAnimatorAttributeCount; ++i)
    {
        const char* name = GetAnimatorAttributeName(i);
        names.insert(name);
        EXPECT_EQ(FindAnimatorAttributeIndex(CRC32OfText(name)), i) << name;
    }
    // A repeated name would leave the set smaller than the attribute count.
    EXPECT_EQ(names.size(), size_t(kAnimatorAttributeCount));
    // Indices just outside either end give an empty string, not null.
    EXPECT_STREQ(GetAnimatorAttributeName(kAnimatorAttributeCount), "");
    EXPECT_STREQ(GetAnimatorAttributeName(-1), "");
}

TEST_F(AnimatorAttributeNamesTest, ClearingEmptiesEveryName)
{
    ClearAnimatorAttributeTable();
    for (int i = 0; i < kAnimatorAttributeCount; ++i)
        EXPECT_STREQ(GetAnimatorAttributeName(i), "") << i;
    // This hash finds index 0 while the table is built, so -1 shows that clearing also empties the
    // hash lookup.
    EXPECT_EQ(FindAnimatorAttributeIndex(0x0934FEA1u), -1);
}
