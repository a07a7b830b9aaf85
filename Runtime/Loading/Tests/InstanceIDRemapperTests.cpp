/*
 * Checks the two-way mapping between a file index with a local ID and an instance ID. Pairs met
 * one by one get the next even ID and are remembered, while a reserved range covers a whole file
 * by arithmetic: first ID + 2 x local ID. Both draw on the same last assigned ID, so a range
 * starts after the IDs given out singly, and single IDs go on after the range. An instance ID of 0
 * stands for unresolved or refused throughout.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "Runtime/Loading/InstanceIDRemapper.h"

TEST(InstanceIDRemapper, HandsOutEvenIDsFromTwoAndMapsBothWays)
{
    InstanceIDRemapper remapper;
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({0, 7}), 2);
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({1, 3}), 4);
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({0, 7}), 2);
    // File index -1 names no file, so the pair resolves to 0 and uses up no ID.
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({-1, 7}), 0);

    LocalSerializedObjectIdentifier out;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(4, out));
    EXPECT_EQ(out, (LocalSerializedObjectIdentifier{1, 3}));
    // ID 6 would be the next one handed out but has no owner yet; the failed lookup also resets
    // out, so the {1, 3} found before does not linger in it.
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(6, out));
    EXPECT_EQ(out, (LocalSerializedObjectIdentifier{-1, 0}));
}

TEST(InstanceIDRemapper, ReservedRangeComputesIDsWithoutEnteringThem)
{
    InstanceIDRemapper remapper;
    // With 10000 as the last assigned ID the range starts at 10002. Maximum local ID 5 is
    // included, which makes six IDs, 10002 to 10012, and local ID 2 gives 10002 + 2 x 2 = 10006.
    remapper.SetLastAssignedInstanceID(10000);
    ASSERT_EQ(remapper.ReserveRange(3, 5), 10002);
    LocalSerializedObjectIdentifier out;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(10006, out));
    EXPECT_EQ(out, (LocalSerializedObjectIdentifier{3, 2}));
    // The range's edges: its first and last IDs map back, its neighbours not.
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(10002, out));
    EXPECT_EQ(out, (LocalSerializedObjectIdentifier{3, 0}));
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(10012, out));
    EXPECT_EQ(out, (LocalSerializedObjectIdentifier{3, 5}));
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(10000, out));
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(10014, out));
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({3, 5}), 10012);
    // Local IDs the file cannot hold stay unresolved instead of computing
    // an ID outside the range (or overflowing).
    for (SInt64 outside : {SInt64(6), SInt64(-1), SInt64(9223372036854775807LL), SInt64(INT64_MIN)})
        EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({3, outside}), 0) << outside;

    // Clearing drops the mapping but leaves the last assigned ID at 10012, so the same pair now
    // gets 10014 as an ordinary entry.
    remapper.ClearRange();
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(10006, out));
    // IDs of the range are not reused.
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({3, 5}), 10014);
}

// The range's own answer agrees with the full mapping for the range's file
// and leaves every other file (0) to it.
TEST(InstanceIDRemapper, TheRangeAnswersLocalIDsOfItsFileOnly)
{
    struct Case
    {
        SInt32 fileIndex;
        SInt64 localID;
        SInt32 expected;  // 0: left to the full mapping
    };
    const Case cases[] = {
        {3, 1, 10004},  {3, 5, 10012}, {3, 0, 10002},  {3, 6, 0},  {3, -1, 0},
        {3, INT64_MIN, 0}, {3, INT64_MAX, 0}, {2, 1, 0}, {-1, 1, 0},
    };
    InstanceIDRemapper remapper;
    for (const Case& c : cases)
        EXPECT_EQ(remapper.RangeInstanceID(c.fileIndex, c.localID), 0) << "before any range: " << c.localID;
    remapper.SetLastAssignedInstanceID(10000);
    ASSERT_EQ(remapper.ReserveRange(3, 5), 10002);
    for (const Case& c : cases)
    {
        EXPECT_EQ(remapper.RangeInstanceID(c.fileIndex, c.localID), c.expected) << c.fileIndex << " " << c.localID;
        // Only the range's own file is compared with the full mapping: for another file, such as
        // {2, 1}, that call would assign a new ID where RangeInstanceID answers 0.
        if (c.fileIndex == 3)
        {
            EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({c.fileIndex, c.localID}), c.expected);
        }
    }
    remapper.ClearRange();
    for (const Case& c : cases)
        EXPECT_EQ(remapper.RangeInstanceID(c.fileIndex, c.localID), 0) << "after the range: " << c.localID;
}

TEST(InstanceIDRemapper, RangesThatWouldLeaveThePositiveIDsAreRefused)
{
    struct Case
    {
        SInt32 lastAssigned;
        SInt64 maxLocalID;
        bool reserved;
    };
    // The second case is the largest that fits: (2147483647 - 10002) / 2 rounds down to
    // 1073736822, and 10002 + 2 x 1073736822 = 2147483646, one below INT_MAX.
    const Case cases[] = {
        {10000, 1000, true},
        {10000, (INT_MAX - 10002) / 2, true},
        {10000, (INT_MAX - 10002) / 2 + 1, false},  // first + 2 x max would pass INT_MAX
        {10000, 1000000000000LL, false},            // a 64-bit local ID
        {10000, -1, false},
    };
    for (const Case& c : cases)
    {
        InstanceIDRemapper remapper;
        remapper.SetLastAssignedInstanceID(c.lastAssigned);
        SInt32 first = remapper.ReserveRange(1, c.maxLocalID);
        EXPECT_EQ(first != 0, c.reserved) << c.maxLocalID;
        if (!c.reserved)
        {
            // A refused range must not move the last assigned ID, or later IDs would skip numbers
            // for nothing.
            EXPECT_EQ(remapper.GetLastAssignedInstanceID(), c.lastAssigned) << c.maxLocalID;
        }
    }
}

TEST(InstanceIDRemapper, RemoveFileAppendsInLocalOrderAndForgetsBothWays)
{
    InstanceIDRemapper remapper;
    // Local ID 9 is mapped before local ID 1 on purpose: it gets the lower instance ID, so the
    // expected {one, nine} can come only from ordering by local ID, not by instance ID or time of
    // entry.
    SInt32 nine = remapper.SerializedObjectIdentifierToInstanceID({4, 9});
    SInt32 other = remapper.SerializedObjectIdentifierToInstanceID({5, 1});
    SInt32 one = remapper.SerializedObjectIdentifierToInstanceID({4, 1});
    std::vector<SInt32> removed;
    remapper.RemoveFile(4, removed);
    EXPECT_EQ(removed, (std::vector<SInt32>{one, nine}));
    LocalSerializedObjectIdentifier out;
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(one, out));
    EXPECT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(other, out));
    // Asking for a removed pair again enters it anew under another ID, so an old ID that is still
    // held somewhere does not come to mean the new entry.
    EXPECT_NE(remapper.SerializedObjectIdentifierToInstanceID({4, 9}), nine);

    remapper.RemoveInstanceID(other);
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(other, out));
}
