/*
 * Pins down which sizes, addresses and sources the block allocator, the stack allocator and the
 * growable stack hand out. Each case makes its own allocator, so chunk counts and byte totals
 * start at zero and can be compared exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Physics2D/World/BlockAllocator.h"
#include "Runtime/Physics2D/World/GrowableStack.h"
#include "Runtime/Physics2D/World/StackAllocator.h"
#include "Runtime/Physics2D/World/Tests/WorldTestSupport.h"

namespace
{
using physics2d_test::WorldTest;

class BlockAllocatorTest : public WorldTest
{
};

TEST_F(BlockAllocatorTest, RequestsAboveTheLargestClassGoToTheHeapAndOthersToTheirClass)
{
    struct Case
    {
        int size;
        int chunkBlockSize; // 0: no chunk, the C heap served it
    };
    // The sizes sit on both sides of a class limit: 96 fits its class exactly while 97 takes a
    // 128-byte block, and 640 is the last size served from a chunk.
    const Case cases[] = {{641, 0}, {640, 640}, {97, 128}, {96, 96}, {1, 16}, {16, 16}, {17, 32}, {513, 640}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        b2BlockAllocator allocator;
        void* p = allocator.Allocate(c.size);
        ASSERT_NE(nullptr, p);
        // Writes every requested byte, so a block shorter than asked can show up under a memory
        // checker.
        std::memset(p, 0xAB, c.size);
        if (c.chunkBlockSize == 0)
        {
            EXPECT_EQ(0, allocator.GetChunkCount());
        }
        else
        {
            ASSERT_EQ(1, allocator.GetChunkCount());
            EXPECT_EQ(c.chunkBlockSize, allocator.GetChunkBlockSize(0));
            EXPECT_EQ(c.chunkBlockSize, b2BlockAllocator::GetBlockSizeFor(c.size));
        }
        allocator.Free(p, c.size);
    }
}

TEST_F(BlockAllocatorTest, ZeroBytesGiveNull)
{
    b2BlockAllocator allocator;
    EXPECT_EQ(nullptr, allocator.Allocate(0));
    allocator.Free(nullptr, 0);
    EXPECT_EQ(0, allocator.GetChunkCount());
}

TEST_F(BlockAllocatorTest, A16KiBChunkHolds1024BlocksOf16InAddressOrderAndThe1025thStartsASecond)
{
    b2BlockAllocator allocator;
    std::vector<char*> blocks;
    for (int i = 0; i < 1024; ++i)
        blocks.push_back(static_cast<char*>(allocator.Allocate(16)));
    EXPECT_EQ(1, allocator.GetChunkCount());
    // Neighbours must be exactly 16 bytes apart, which holds only while blocks come from one fresh
    // chunk in address order.
    for (int i = 1; i < 1024; ++i)
        ASSERT_EQ(blocks[i - 1] + 16, blocks[i]) << i;

    void* next = allocator.Allocate(16);
    EXPECT_EQ(2, allocator.GetChunkCount());
    EXPECT_EQ(16, allocator.GetChunkBlockSize(1));

    // A freed block is the next one handed out; chunks are kept.
    allocator.Free(blocks[500], 16);
    EXPECT_EQ(blocks[500], allocator.Allocate(16));
    EXPECT_EQ(2, allocator.GetChunkCount());
    allocator.Free(next, 16);
}

TEST_F(BlockAllocatorTest, TheChunkArrayGrowsPast128Chunks)
{
    b2BlockAllocator allocator;
    // 25 blocks of 640 bytes fill a chunk.
    std::vector<void*> blocks;
    // 16384 / 640 is 25.6, cut to 25, so 130 * 25 = 3250 blocks fill exactly 130 chunks.
    const int perChunk = b2_chunkSize / 640;
    for (int i = 0; i < 130 * perChunk; ++i)
        blocks.push_back(allocator.Allocate(640));
    EXPECT_EQ(130, allocator.GetChunkCount());
    // Reads every chunk's entry back, to show that the earlier ones survived the growth of the
    // array.
    for (int i = 0; i < 130; ++i)
        ASSERT_EQ(640, allocator.GetChunkBlockSize(i));
    for (void* p : blocks)
        allocator.Free(p, 640);
}

class StackAllocatorTest : public WorldTest
{
};

TEST_F(StackAllocatorTest, AnAllocationPastTheBufferComesFromTheHeapAndLaterSmallOnesStillUseTheBuffer)
{
    // Made on the heap because the object embeds its 100 KiB buffer, a lot for a thread's stack.
    auto allocator = std::make_unique<b2StackAllocator>();
    char* first = static_cast<char*>(allocator->Allocate(100000));
    EXPECT_FALSE(allocator->IsFromHeap(first));
    void* big = allocator->Allocate(3000); // 103000 > 102400
    EXPECT_TRUE(allocator->IsFromHeap(big));
    std::memset(big, 1, 3000);
    char* small = static_cast<char*>(allocator->Allocate(2400)); // exactly fills the buffer
    EXPECT_FALSE(allocator->IsFromHeap(small));
    EXPECT_EQ(first + 100000, small);
    // The total includes the heap request: 100000 + 3000 + 2400.
    EXPECT_EQ(105400, allocator->GetAllocation());
    EXPECT_EQ(105400, allocator->GetMaxAllocation());

    // Freed in the reverse of the order taken, as Free asserts that it gets the newest entry.
    allocator->Free(small);
    allocator->Free(big);
    allocator->Free(first);
    EXPECT_EQ(0, allocator->GetAllocation());
    // The maximum is a high-water mark, which Free never lowers.
    EXPECT_EQ(105400, allocator->GetMaxAllocation());
    // The buffer is whole again.
    EXPECT_EQ(first, allocator->Allocate(16));
    allocator->Free(first);
}

TEST(GrowableStack, PushesPastTheInlineEntriesAndPopsInReverse)
{
    b2GrowableStack stack;
    for (int i = 0; i < 1000; ++i)
        stack.Push(i);
    EXPECT_EQ(1000, stack.GetCount());
    for (int i = 999; i >= 0; --i)
        ASSERT_EQ(i, stack.Pop());
    EXPECT_EQ(0, stack.GetCount());
}
} // namespace
