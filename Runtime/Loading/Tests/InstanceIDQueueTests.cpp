/*
 * Exercises the ID queue from three sides: how its storage grows and shrinks, how a maximum turns
 * pushes away, and whether order survives a writer and a reader on separate threads. The IDs
 * pushed are consecutive numbers from 0, so a popped value that differs from the running count
 * shows a lost, repeated or reordered entry.
 */
#include "Runtime/Loading/InstanceIDQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(InstanceIDQueueTest, BlocksGrowToTheWholeCapacityAndReadingFreesThem)
{
    InstanceIDQueue queue;
    EXPECT_EQ(queue.GetTotalCapacity(), 4096u);
    // A push that finds its block full appends the next one: 4096, 4096, 8192, 16384 bytes.
    const uint32_t expectedTotals[] = {8192, 16384, 32768};
    SInt32 pushed = 0;
    for (uint32_t total : expectedTotals)
    {
        const uint32_t before = queue.GetTotalCapacity();
        while (queue.GetTotalCapacity() == before)
            ASSERT_TRUE(queue.Push(pushed++));
        EXPECT_EQ(queue.GetTotalCapacity(), total);
    }
    // Growth to 32768 bytes came with the 4097th push, the first to find 16384 bytes full, so 4097
    // x 4 = 16388 bytes are pending.
    EXPECT_EQ(queue.GetPendingBytes(), uint32_t(pushed) * 4);

    // Reading through the first block frees it on the next pop.
    SInt32 id = -1;
    // 4096 bytes hold 1024 IDs of four bytes, 0 to 1023, so popping ID 1024 is the first read from
    // the second block.
    for (SInt32 expected = 0; expected <= 1024; ++expected)
    {
        ASSERT_TRUE(queue.Pop(id));
        ASSERT_EQ(id, expected);
    }
    EXPECT_EQ(queue.GetTotalCapacity(), 32768u - 4096u);
    for (SInt32 expected = 1025; expected < pushed; ++expected)
        ASSERT_TRUE(queue.Pop(id) && id == expected);
    EXPECT_FALSE(queue.Pop(id));
    EXPECT_FALSE(queue.HasReadable());
    EXPECT_TRUE(queue.Empty());
}

TEST(InstanceIDQueueTest, AMaximumRefusesPushesUntilTheReaderCatchesUp)
{
    InstanceIDQueue queue(4096);
    for (SInt32 i = 0; i < 1024; ++i)
        ASSERT_TRUE(queue.Push(i));
    EXPECT_FALSE(queue.Push(1024)) << "at the maximum";
    SInt32 id = -1;
    ASSERT_TRUE(queue.Pop(id));
    EXPECT_TRUE(queue.Push(1024)) << "the full block gets its successor once there is room";
    for (SInt32 expected = 1; expected <= 1024; ++expected)
        ASSERT_TRUE(queue.Pop(id) && id == expected);
}

TEST(InstanceIDQueueTest, OneWriterAndOneReaderOnTwoThreadsSeeEveryIDInOrder)
{
    const SInt32 count = 200000;
    InstanceIDQueue queue;
    std::thread writer([&] {
        for (SInt32 i = 0; i < count; ++i)
            queue.Push(i);
    });
    SInt32 expected = 0;
    SInt32 id = -1;
    while (expected < count)
    {
        // A failed Pop here means only that the reader has caught up with the writer, so it tries
        // again.
        if (!queue.Pop(id))
            continue;
        ASSERT_EQ(id, expected);
        ++expected;
    }
    writer.join();
    EXPECT_TRUE(queue.Empty());
}
