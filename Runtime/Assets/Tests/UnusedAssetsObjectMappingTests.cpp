/*
 * Pins down the hash table that maps instance IDs to object indices: when it grows and shrinks,
 * how it probes on a collision, and how it treats deleted buckets and reserved keys. The tests
 * look at bucket positions and counts as well as lookups, so a change of the hash step, the load
 * limits or the probe order shows up here even if each ID is still found.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Assets/UnusedAssetsObjectMapping.h"

namespace
{
// Even IDs (as instance IDs are) whose probes start in the same bucket.
std::vector<int32_t> IDsSharingAHomeBucket(const UnusedAssetsObjectMapping& mapping, size_t count)
{
    std::vector<int32_t> ids;
    // ID 2 sets the bucket and is always the first result. The IDs collide only at the mapping's
    // current bucket count, so the caller must not let it grow in between.
    const size_t home = mapping.HomeBucket(2);
    for (int32_t id = 2; ids.size() < count; id += 2)
    {
        if (mapping.HomeBucket(id) == home)
            ids.push_back(id);
    }
    return ids;
}
}

// The result is the smallest power of two from 32 up that is more than twice the entries: 15 gives
// 30 < 32 and stays at 32, while 16 gives 32, which is not below 32, and moves to 64.
TEST(UnusedAssetsObjectMapping, BucketCountKeepsEntriesBelowHalfFromThirtyTwoUp)
{
    const struct
    {
        size_t entries;
        size_t buckets;
    } cases[] = {{0, 32}, {15, 32}, {16, 64}, {31, 64}, {32, 128}, {1000, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(UnusedAssetsObjectMapping::BucketCountFor(c.entries), c.buckets) << c.entries;
}

TEST(UnusedAssetsObjectMapping, GrowsPastHalfAndShrinksBelowAFifth)
{
    UnusedAssetsObjectMapping mapping;
    EXPECT_EQ(mapping.BucketCount(), 32u);
    for (int32_t i = 1; i <= 15; ++i)
        mapping.Insert(i * 2, uint32_t(i));
    EXPECT_EQ(mapping.BucketCount(), 32u);
    mapping.Insert(32, 16);
    EXPECT_EQ(mapping.BucketCount(), 64u);
    // Doubles at 32 and at 64 entries; 100 entries need more than 200 buckets, hence 256.
    for (int32_t i = 17; i <= 100; ++i)
        mapping.Insert(i * 2, uint32_t(i));
    EXPECT_EQ(mapping.BucketCount(), 256u);

    // Entries left after each erase -> buckets: shrinking waits for fewer
    // than a fifth and never goes below 32.
    const struct
    {
        size_t entries;
        // 52 * 5 = 260 is not below 256, so nothing changes; 51 * 5 = 255 is, so the table halves
        // to 128. Likewise 25 * 5 = 125 < 128 and 12 * 5 = 60 < 64.
        size_t buckets;
    } steps[] = {{52, 256}, {51, 128}, {26, 128}, {25, 64}, {13, 64}, {12, 32}, {0, 32}};
    int32_t next = 100;
    for (const auto& step : steps)
    {
        // Erases from the highest key, 200, downwards; each erase must succeed or the loop would
        // not end.
        while (mapping.Size() > step.entries)
            ASSERT_TRUE(mapping.Erase(next-- * 2));
        EXPECT_EQ(mapping.BucketCount(), step.buckets) << step.entries;
    }
}

TEST(UnusedAssetsObjectMapping, EveryEntryIsFoundAfterGrowthAndShrink)
{
    // Runtime (negative) and stored (positive) IDs alike.
    auto IDOf = [](int32_t i) { return i % 2 ? -2 * i - 2 : 2 * i + 2; };
    UnusedAssetsObjectMapping mapping;
    mapping.Reserve(2 * 500);
    EXPECT_EQ(mapping.BucketCount(), 2048u);
    for (int32_t i = 0; i < 500; ++i)
        mapping.Insert(IDOf(i), uint32_t(i));
    // Removes 167 of the 500 entries. The 333 left are fewer than a fifth of 2048, so by the rule
    // tested above the table is rebuilt smaller on the way.
    for (int32_t i = 0; i < 500; i += 3)
        EXPECT_TRUE(mapping.Erase(IDOf(i)));
    for (int32_t i = 0; i < 500; ++i)
    {
        uint32_t index = 0;
        const bool found = mapping.Find(IDOf(i), index);
        EXPECT_EQ(found, i % 3 != 0) << i;
        if (found)
        {
            EXPECT_EQ(index, uint32_t(i));
        }
    }
}

TEST(UnusedAssetsObjectMapping, CollisionsProbeOneThenTwoThenThreeBucketsFurther)
{
    UnusedAssetsObjectMapping mapping;
    const std::vector<int32_t> ids = IDsSharingAHomeBucket(mapping, 4);
    const size_t home = mapping.HomeBucket(ids[0]);
    for (size_t i = 0; i < ids.size(); ++i)
        mapping.Insert(ids[i], uint32_t(i));
    EXPECT_EQ(mapping.BucketOf(ids[0]), home);
    // The steps add up, so the offsets from the home bucket are 1, 1 + 2 = 3 and 1 + 2 + 3 = 6,
    // wrapped at 32 buckets.
    EXPECT_EQ(mapping.BucketOf(ids[1]), (home + 1) % 32);
    EXPECT_EQ(mapping.BucketOf(ids[2]), (home + 3) % 32);
    EXPECT_EQ(mapping.BucketOf(ids[3]), (home + 6) % 32);

    // A deleted bucket keeps the probe going and is reused by the next insert.
    EXPECT_TRUE(mapping.Erase(ids[1]));
    uint32_t index = 0;
    // The path to this entry leads over the bucket just erased; a probe that stopped there would
    // lose it.
    EXPECT_TRUE(mapping.Find(ids[3], index));
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(mapping.Find(ids[1], index));
    EXPECT_FALSE(mapping.Erase(ids[1]));
    // The new index, 7, differs from the old 1, so a stale entry would be noticed.
    mapping.Insert(ids[1], 7);
    EXPECT_EQ(mapping.BucketOf(ids[1]), (home + 1) % 32);
    EXPECT_TRUE(mapping.Find(ids[1], index));
    EXPECT_EQ(index, 7u);
}

TEST(UnusedAssetsObjectMapping, TheEmptyAndDeletedMarkersAreNeverKeys)
{
    UnusedAssetsObjectMapping mapping;
    mapping.Insert(UnusedAssetsObjectMapping::kEmptyKey, 1);
    mapping.Insert(UnusedAssetsObjectMapping::kDeletedKey, 2);
    uint32_t index = 0;
    EXPECT_EQ(mapping.Size(), 0u);
    // The table is full of empty buckets at this point, so a plain key comparison would report a
    // match.
    EXPECT_FALSE(mapping.Find(UnusedAssetsObjectMapping::kEmptyKey, index));
    EXPECT_FALSE(mapping.Find(UnusedAssetsObjectMapping::kDeletedKey, index));
    EXPECT_FALSE(mapping.Erase(UnusedAssetsObjectMapping::kDeletedKey));
}

TEST(UnusedAssetsObjectMapping, InsertingAPresentIDReplacesItsIndex)
{
    UnusedAssetsObjectMapping mapping;
    mapping.Insert(-20, 1);
    mapping.Insert(-20, 9);
    uint32_t index = 0;
    ASSERT_TRUE(mapping.Find(-20, index));
    EXPECT_EQ(index, 9u);
    EXPECT_EQ(mapping.Size(), 1u);
}
