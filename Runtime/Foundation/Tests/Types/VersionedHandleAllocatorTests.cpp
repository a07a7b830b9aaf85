/*
 * Checks handles that combine a version in the top 8 bits with an index in the low 24. An index is
 * reused after it is freed, and its version moves on with the next allocation, so older copies of
 * the handle stop matching. The tests pin exact values and the order of reuse, so a change to the
 * free list order shows up here.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Types/VersionedHandleAllocator.h"

TEST(VersionedHandleAllocator, FirstHandlesAndReuseWithNextVersion)
{
    VersionedHandleAllocator handles(kMemDefault);
    uint32_t first = handles.Allocate();
    // Version 1 in the top byte, index 1 below it; the reuse further down keeps the index and
    // gives version 2, 0x02000001.
    EXPECT_EQ(first, 0x01000001u);
    EXPECT_TRUE(handles.IsValid(first));
    EXPECT_TRUE(handles.Free(first));
    uint32_t again = handles.Allocate();
    EXPECT_EQ(again, 0x02000001u);
    EXPECT_FALSE(handles.IsValid(first));
    EXPECT_TRUE(handles.IsValid(again));
}

TEST(VersionedHandleAllocator, IndexZeroIsNeverHandedOut)
{
    VersionedHandleAllocator handles(kMemDefault);
    EXPECT_EQ(handles.GetHandedOutCount(), 0u);
    EXPECT_EQ(handles.AllocateIndex(), 1u);
    EXPECT_EQ(handles.AllocateIndex(), 2u);
    // A freed index still counts as handed out, and is handed out again first.
    EXPECT_TRUE(handles.FreeIndex(1));
    EXPECT_EQ(handles.GetHandedOutCount(), 2u);
    EXPECT_EQ(handles.AllocateIndex(), 1u);
    EXPECT_EQ(handles.GetHandedOutCount(), 2u);
    EXPECT_FALSE(handles.IsValid(0));
    // Version 0 with the largest 24-bit index, far beyond what was handed out.
    EXPECT_FALSE(handles.IsValid(0x00FFFFFFu));
}

TEST(VersionedHandleAllocator, VersionWrapsFrom255To0)
{
    VersionedHandleAllocator handles(kMemDefault);
    uint32_t handle = 0;
    // Every round gets index 1 back, so its version rises by one each time and reaches 255 in the
    // last round.
    for (int i = 0; i < 255; ++i)
    {
        handle = handles.Allocate();
        handles.Free(handle);
    }
    EXPECT_EQ(VersionedHandleAllocator::VersionOf(handle), 255u);
    uint32_t wrapped = handles.Allocate();
    // Version 0 is a valid version; it is index 0 that marks an invalid handle.
    EXPECT_EQ(wrapped, 0x00000001u);
    EXPECT_TRUE(handles.IsValid(wrapped));
}

TEST(VersionedHandleAllocator, StaleAndDoubleFreesAreRefused)
{
    VersionedHandleAllocator handles(kMemDefault);
    uint32_t a = handles.Allocate();
    uint32_t b = handles.Allocate();
    ASSERT_TRUE(handles.Free(a));

    // A second free of a (or a free of a stale copy after reuse) must not
    // put index 1 on the free list twice.
    EXPECT_FALSE(handles.Free(a));
    // Takes index 1 again under version 2, so the next free of a fails on its version although the
    // index is in use.
    uint32_t reused = handles.Allocate();
    EXPECT_FALSE(handles.Free(a));
    EXPECT_FALSE(handles.FreeIndex(0));
    EXPECT_FALSE(handles.FreeIndex(99));
    // 0x63 is index 99, which was not handed out, so a plausible version doesn't help.
    EXPECT_FALSE(handles.Free(0x01000063u));

    uint32_t fresh = handles.Allocate();
    // Had a refused free still linked index 1, this allocation would share it with reused.
    EXPECT_NE(VersionedHandleAllocator::IndexOf(fresh), VersionedHandleAllocator::IndexOf(reused));
    EXPECT_NE(VersionedHandleAllocator::IndexOf(fresh), VersionedHandleAllocator::IndexOf(b));
    EXPECT_TRUE(handles.IsValid(reused));
    EXPECT_TRUE(handles.IsValid(b));
    EXPECT_TRUE(handles.FreeIndex(VersionedHandleAllocator::IndexOf(b)));
    EXPECT_FALSE(handles.FreeIndex(VersionedHandleAllocator::IndexOf(b)));
}

TEST(VersionedHandleAllocator, FreeAllLeavesTheHighestAsFreeHead)
{
    VersionedHandleAllocator handles(kMemDefault);
    uint32_t h1 = handles.Allocate();
    uint32_t h2 = handles.Allocate();
    uint32_t h3 = handles.Allocate();
    // One index is already free when FreeAll runs, so it meets both free and live entries.
    handles.Free(h2);
    handles.FreeAll();
    for (uint32_t h : {h1, h2, h3})
        EXPECT_FALSE(handles.IsValid(h));
    // The highest index, 3, comes first, then 1 and 2 in ascending order; 4 is new, taken once the
    // free list is empty.
    EXPECT_EQ(VersionedHandleAllocator::IndexOf(handles.Allocate()), 3u);
    EXPECT_EQ(VersionedHandleAllocator::IndexOf(handles.Allocate()), 1u);
    EXPECT_EQ(VersionedHandleAllocator::IndexOf(handles.Allocate()), 2u);
    EXPECT_EQ(VersionedHandleAllocator::IndexOf(handles.Allocate()), 4u);
    handles.Clear();
}
