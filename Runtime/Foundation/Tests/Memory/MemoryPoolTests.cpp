/*
 * Checks a pool that cuts fixed-size blocks out of larger bubbles: how sizes are rounded, in what
 * order blocks come out, and when a request fails. A bubble is added when a block is needed and
 * none is free, so a new pool has none.
 */
#include <gtest/gtest.h>

#include <set>

#include "Runtime/Foundation/Memory/MemoryPool.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"

TEST(MemoryPool, SizesAreRaised)
{
  // The block size 4 is raised to 8 and the bubble size 5000 to 8192, which gives 8192 / 8 = 1024
  // blocks.
  MemoryPool pool(false, "test", 4, 5000);
  EXPECT_EQ(pool.GetBlockSize(), 8u);
  EXPECT_EQ(pool.GetBubbleSize(), 8192u);
  EXPECT_EQ(pool.GetBlocksPerBubble(), 1024u);
}

TEST(MemoryPool, BubblesHandOutBlocksInAddressOrder)
{
  MemoryPool pool(true, "EventManager", 24, 4096);
  // 4096 / 24 is 170 with 16 bytes left over, too few for another block.
  EXPECT_EQ(pool.GetBlocksPerBubble(), 170u);
  char* previous = nullptr;
  std::set<void*> seen;
  for (int i = 0; i < 170; ++i)
  {
    char* block = static_cast<char*>(pool.Allocate());
    ASSERT_NE(block, nullptr);
    if (previous != nullptr)
    {
      EXPECT_EQ(block, previous + 24);
    }
    previous = block;
    seen.insert(block);
  }
  EXPECT_EQ(pool.GetBubbleCount(), 1u);
  void* next = pool.Allocate();
  EXPECT_EQ(pool.GetBubbleCount(), 2u) << "the 171st block takes a second bubble";
  EXPECT_EQ(seen.count(next), 0u);
}

TEST(MemoryPool, FreedBlockIsHandedOutNext)
{
  MemoryPool pool(false, "test", 32, 4096);
  void* a = pool.Allocate();
  void* b = pool.Allocate();
  pool.Deallocate(a);
  pool.Deallocate(nullptr);
  // The block freed last comes out first, and freeing null in between changes nothing.
  EXPECT_EQ(pool.Allocate(), a);
  pool.Deallocate(b);
  EXPECT_EQ(pool.Allocate(16), b);
}

TEST(MemoryPool, LargerRequestsAndNoGrowth)
{
  MemoryPool pool(false, "test", 24, 4096);
  ConsoleCapture capture;
  EXPECT_EQ(pool.Allocate(25), nullptr);
  EXPECT_EQ(capture.Text().rfind("requested larger amount than block size! requested: 25, blocksize: 24", 0), 0u);
  pool.SetGrow(false);
  // The refused request for 25 bytes added no bubble either, so the pool is still empty.
  EXPECT_EQ(pool.Allocate(), nullptr) << "no bubble may be added";
  EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST(MemoryPool, RegisteredPoolsLiveUntilCleanUp)
{
  // Destroyed by the registry's clean-up at the end of the run.
  MemoryPool* pool = KYVEX_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", 64, 32 * 1024);
  RegisterMemoryPool(pool);
  EXPECT_NE(pool->Allocate(), nullptr);
}
