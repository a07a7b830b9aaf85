/*
 * Exercises the temporary-memory allocators directly and through the memory manager: a per-thread
 * stack, the front that hands each thread its stack, and a linear allocator shared by threads. The
 * single-threaded stack cases allocate, free or regrow blocks and compare the top pointer, the
 * byte counts and the overflow counters after the steps, so the order of the calls is part of what
 * they check. Requests too big for a block go to an overflow path whose counters are separate from
 * the stack's own. The threaded cases pass results through objects on the test's stack, read once
 * the worker is joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"
#include "Runtime/Foundation/Memory/Temp/TLSAllocator.h"
#include "Runtime/Foundation/Memory/Temp/ThreadsafeLinearAllocator.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
constexpr size_t k64KB = 0x10000;

// Reads the four bytes directly in front of a user pointer, where the linear allocator keeps its
// guard word. The pointer must come from that allocator, since the bytes before it are read
// unchecked.
uint32_t GuardOf(const void* user)
{
  uint32_t guard;
  // Copying the bytes avoids reading a char buffer through a uint32_t pointer, which would break
  // the aliasing rules.
  std::memcpy(&guard, static_cast<const char*>(user) - 4, sizeof(guard));
  return guard;
}
} // namespace

TEST(StackAllocator, FreesInReverseOrderReclaimSpace)
{
  StackAllocator stack(k64KB, "test");
  void* a = stack.Allocate(100, 16);
  void* b = stack.Allocate(200, 16);
  void* c = stack.Allocate(300, 16);
  EXPECT_EQ(stack.GetTop(), c);
  EXPECT_EQ(stack.GetPtrSize(b), 200u);
  // 100 + 200 + 300: the figure sums the requested sizes and leaves out records and alignment
  // padding.
  EXPECT_EQ(stack.GetAllocatedMemorySize(), 600u);

  // b lies under the live c, so this free can only mark it. Freeing c then pops both, which is why
  // the top falls straight back to a.
  stack.Deallocate(b);
  stack.Deallocate(c);
  EXPECT_EQ(stack.GetTop(), a);
  stack.Deallocate(a);
  EXPECT_EQ(stack.GetTop(), nullptr);
  EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
  EXPECT_EQ(stack.Allocate(8, 16), a) << "the space is handed out again";
}

// The bottom block goes first here. Its bytes leave the count at once, 300 down to 200, but its
// space stays blocked until everything above it is freed.
TEST(StackAllocator, OutOfOrderFreeIsReclaimedLater)
{
  StackAllocator stack(k64KB, "test");
  void* a = stack.Allocate(100, 16);
  void* b = stack.Allocate(100, 16);
  void* c = stack.Allocate(100, 16);
  stack.Deallocate(a);
  EXPECT_EQ(stack.GetTop(), c);
  EXPECT_EQ(stack.GetAllocatedMemorySize(), 200u);
  // Popping stops at the first live block: b is still in use, so the freed a beneath it stays in
  // place until b goes as well.
  stack.Deallocate(c);
  EXPECT_EQ(stack.GetTop(), b);
  stack.Deallocate(b);
  EXPECT_EQ(stack.GetTop(), nullptr);
}

TEST(StackAllocator, AlignedAllocationsAndInPlaceGrowth)
{
  StackAllocator stack(k64KB, "test");
  void* small = stack.Allocate(10, 16);
  char* aligned = static_cast<char*>(stack.Allocate(40, 128));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 128, 0u);
  std::strcpy(aligned, "grows in place");
  // Only the topmost block has free space behind it, and 4000 bytes still fit in the 64 KB block,
  // so the address and the text must survive without a copy.
  EXPECT_EQ(stack.Reallocate(aligned, 4000, 128), aligned) << "the top grows in place";
  EXPECT_STREQ(aligned, "grows in place");
  EXPECT_EQ(stack.GetPtrSize(aligned), 4000u);
  stack.Deallocate(aligned);
  stack.Deallocate(small);
}

// An overflow raises a recorded peak, and a later maintenance call uses that peak to enlarge the
// block. The block may change size only once no overflow allocation is live.
TEST(StackAllocator, OverflowGrowsTheBlockAtFrameMaintenance)
{
  StackAllocator stack(k64KB, "test");
  // 102400 bytes cannot fit in a block of 65536, so this request takes the overflow path, yet the
  // stack still claims the pointer as its own.
  void* big = stack.Allocate(100 * 1024, 16);
  ASSERT_NE(big, nullptr);
  EXPECT_TRUE(stack.Contains(big));
  EXPECT_GE(stack.GetOverflowBytes(), 100u * 1024);
  std::memset(big, 1, 100 * 1024);
  stack.FrameMaintenance(false);
  EXPECT_EQ(stack.GetBlockSize(), k64KB) << "no growth while the overflow is live";

  stack.Deallocate(big);
  EXPECT_EQ(stack.GetOverflowBytes(), 0u);
  stack.FrameMaintenance(false);
  // 65536 + 102400 = 167936, and the next power of two is 262144, or 0x40000. The peak starts
  // again from zero after the growth, so one burst does not enlarge the block twice.
  EXPECT_EQ(stack.GetBlockSize(), 0x40000u);
  EXPECT_EQ(stack.GetOverflowPeak(), 0u);
  void* fits = stack.Allocate(100 * 1024, 16);
  // Being the top shows that the same request is now served from the block itself, since overflow
  // allocations do not become the top.
  EXPECT_EQ(stack.GetTop(), fits);
  stack.Deallocate(fits);
}

TEST(StackAllocator, GrownBlockSizes)
{
  struct Case
  {
    size_t block;
    size_t overflowPeak;
    size_t grown;
  };
  // The new size covers the block plus the overflow peak, rounded up. In the third row 0x100000 +
  // 0x180000 = 0x280000, which becomes 0x300000 in 1 MB steps; in the fourth the sum is already a
  // multiple of 1 MB and stays as it is.
  const Case cases[] = {
      {0x10000, 100 * 1024, 0x40000},    // powers of two up to 1 MB
      {0x10000, 0x10000, 0x20000},       // exactly a power of two
      {0x100000, 0x180000, 0x300000},    // 1 MB doubles once more, then 1 MB steps
      {0x100000, 0x400000, 0x500000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StackAllocator::GrownBlockSize(c.block, c.overflowPeak), c.grown) << c.block << "+" << c.overflowPeak;
}

TEST(StackAllocator, ForeignPointersAreNotClaimed)
{
  StackAllocator stack(k64KB, "test");
  // This block comes from the default heap, so the stack must refuse it and leave it alive. It is
  // then freed under the label it was allocated with.
  void* elsewhere = AllocateMemory(64, 16, kMemDefault, 0, __FILE__, __LINE__);
  EXPECT_FALSE(stack.TryDeallocate(elsewhere));
  EXPECT_FALSE(stack.Contains(elsewhere));
  FreeMemory(elsewhere, kMemDefault);
}

// Replays a script of operations on one stack and compares all the statistics after every row. The
// rows depend on one another: each starts from the state the previous one left, so inserting or
// moving a row changes the figures expected after it.
TEST(StackAllocator, StatisticsFollowEveryStep)
{
  enum Operation
  {
    kAllocate,
    kGrow, // reallocate in place
    kFree,
  };
  struct Step
  {
    const char* what;
    Operation operation;
    // Index into the array of live pointers. Slot 1 is used twice, first for b and, after b is
    // freed, for the overflow block.
    int block;
    size_t size;
    // Expected state after the step. Used bytes and count cover live blocks inside the stack only,
    // while the peak does not go down.
    size_t used;
    uint32_t count;
    size_t peak;
  };
  // Freeing b under c lowers the count from 3 to 2 at once, so popping its record along with c
  // must not subtract it again: the count goes from 2 to 1. Growing c gives 100 + 1000 = 1100, a
  // new peak that has to be recorded during the reallocation. The overflow rows leave all three
  // figures alone.
  const Step steps[] = {
      {"a", kAllocate, 0, 100, 100, 1, 100},
      {"b", kAllocate, 1, 200, 300, 2, 300},
      {"c", kAllocate, 2, 300, 600, 3, 600},
      {"b out of order", kFree, 1, 0, 400, 2, 600},
      {"c grows: a peak with no free after it", kGrow, 2, 1000, 1100, 2, 1100},
      {"c pops the freed b too", kFree, 2, 0, 100, 1, 1100},
      {"an overflow block is the job allocator's", kAllocate, 1, 100 * 1024, 100, 1, 1100},
      {"the overflow block", kFree, 1, 0, 100, 1, 1100},
      {"a", kFree, 0, 0, 0, 0, 1100},
  };
  StackAllocator stack(k64KB, "test");
  void* blocks[3] = {};
  for (const Step& step : steps)
  {
    if (step.operation == kAllocate)
      blocks[step.block] = stack.Allocate(step.size, 16);
    else if (step.operation == kGrow)
      EXPECT_EQ(stack.Reallocate(blocks[step.block], step.size, 16), blocks[step.block]) << step.what;
    else
      EXPECT_TRUE(stack.TryDeallocate(blocks[step.block])) << step.what;
    EXPECT_EQ(stack.GetAllocatedMemorySize(), step.used) << step.what;
    EXPECT_EQ(stack.GetNumberOfAllocations(), step.count) << step.what;
    // Bookkeeping follows the live count, so the record of a block freed out of order is no longer
    // included even while it still occupies space.
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), step.count * StackAllocator::kRecordSize) << step.what;
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), step.peak) << step.what;
  }
  EXPECT_EQ(stack.GetTop(), nullptr);
  EXPECT_EQ(stack.GetOverflowBytes(), 0u);
}

// Fills the block to its last byte and then asks about pointers on both sides of that limit, where
// an ownership test that is off by one would show.
TEST(StackAllocator, OwnershipAtTheEdgesOfAFullBlock)
{
  StackAllocator stack(k64KB, "test");
  char* first = static_cast<char*>(stack.Allocate(16, 16));
  char* end = first - StackAllocator::kRecordSize + k64KB; // the first record opens the block
  // The next block starts one record past the end of the first.
  const size_t rest = static_cast<size_t>(end - (first + 16 + StackAllocator::kRecordSize));
  // The remainder is 64 KB less 16 bytes and two records, one for each block. With it taken, not
  // even a one-byte request fits.
  char* last = static_cast<char*>(stack.Allocate(rest, 16));
  ASSERT_EQ(last + rest, end) << "fills the block exactly";
  void* overflow = stack.Allocate(1, 16);
  EXPECT_EQ(stack.GetTop(), last) << "no room left: the job allocator serves it";
  EXPECT_GT(stack.GetOverflowBytes(), 0u);
  void* heap = AllocateMemory(64, 16, kMemDefault, 0, __FILE__, __LINE__);

  struct Case
  {
    const char* what;
    void* pointer;
    bool owned;
  };
  // The end address is one past the block and must not be owned, although the last allocation
  // touches it.
  const Case cases[] = {
      {"the first block", first, true},
      {"the last block", last, true},
      {"the overflow block", overflow, true},
      {"just past the block's end", end, false},
      {"a heap block", heap, false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(stack.Contains(c.pointer), c.owned) << c.what;
    if (c.owned)
      continue;
    EXPECT_FALSE(stack.TryDeallocate(c.pointer)) << c.what;
    // The count is 2 because the overflow block is not included. A refused free must leave both
    // the count and the top unchanged.
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2u) << c.what;
    EXPECT_EQ(stack.GetTop(), last) << c.what;
  }
  FreeMemory(heap, kMemDefault);
  for (void* pointer : {overflow, static_cast<void*>(last), static_cast<void*>(first)})
    EXPECT_TRUE(stack.TryDeallocate(pointer));
  EXPECT_EQ(stack.GetTop(), nullptr);
  // The address still lies inside the block's memory, so ownership here depends on live
  // allocations and not on the address range alone.
  EXPECT_FALSE(stack.Contains(first)) << "nothing is live in an empty stack";
  EXPECT_EQ(stack.Allocate(16, 16), first) << "the space is handed out again";
  stack.Deallocate(first);
}

TEST(TLSAllocator, ThreadsGetTheirOwnStacks)
{
  MemoryManager& manager = GetMemoryManager();
  // The cast is unchecked: the manager must have this very front type registered for the temporary
  // label.
  TLSAllocator<StackAllocator>* front =
      static_cast<TLSAllocator<StackAllocator>*>(manager.GetAllocator(kMemTempAlloc));
  // Starts as a non-null value so that the null seen after the join proves the thread ran and
  // Allocate returned null. A plain std::thread has no stack set up for it, unlike one started
  // through Thread.
  void* fromUnregistered = reinterpret_cast<void*>(1);
  std::thread plain([&] { fromUnregistered = front->Allocate(32, 16); });
  plain.join();
  EXPECT_EQ(fromUnregistered, nullptr);

  struct Result
  {
    size_t blockSize = 0;
    bool servedByOwnStack = false;
  } result;
  Thread thread;
  // The lambda captures nothing so that it can convert to a plain function pointer. The result
  // therefore travels through the data pointer and must stay alive until WaitForExit returns.
  thread.Run(
      [](void* data) -> void* {
        Result* r = static_cast<Result*>(data);
        StackAllocator* stack = GetMemoryManager().GetCurrentThreadStackAllocator();
        r->blockSize = stack ? stack->GetBlockSize() : 0;
        void* pointer = AllocateMemory(64, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
        // The new block being the top of this thread's stack shows that the manager routed the
        // request there and not to a shared heap.
        r->servedByOwnStack = stack != nullptr && stack->GetTop() == pointer;
        FreeMemory(pointer, kMemTempAlloc);
        return nullptr;
      },
      &result);
  thread.WaitForExit(false);
  EXPECT_EQ(result.blockSize, MemoryManager::kWorkerThreadStackSize);
  EXPECT_TRUE(result.servedByOwnStack);
}

TEST(ThreadsafeLinearAllocator, RecordsAndGuards)
{
  ThreadsafeLinearAllocator allocator(0x40000, 64, "test");
  char* pointer = static_cast<char*>(allocator.Allocate(100, 64));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % 64, 0u);
  EXPECT_EQ(allocator.GetPtrSize(pointer), 100u);
  EXPECT_EQ(GuardOf(pointer), ThreadsafeLinearAllocator::kGuard);
  EXPECT_TRUE(allocator.Contains(pointer));
  // A smaller size and a weaker alignment are both already met by the existing block, so no move
  // is needed.
  EXPECT_EQ(allocator.Reallocate(pointer, 50, 16), pointer) << "shrinking keeps the block";
  allocator.Deallocate(pointer);
  // Freeing replaces the live guard with a different value. The read after the free relies on the
  // allocator still holding the underlying block.
  EXPECT_EQ(GuardOf(pointer), ThreadsafeLinearAllocator::kFreedGuard);
}

TEST(ThreadsafeLinearAllocator, LargeRequestsOverflow)
{
  ThreadsafeLinearAllocator allocator(0x40000, 64, "test");
  // The request equals the whole block size, so with its record added it cannot fit and must go to
  // overflow.
  void* pointer = allocator.Allocate(0x40000, 16);
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(allocator.GetOverflowCount(), 1);
  EXPECT_TRUE(allocator.Contains(pointer));
  allocator.Deallocate(pointer);
  EXPECT_EQ(allocator.GetOverflowCount(), 0);
  EXPECT_FALSE(allocator.Contains(pointer));
}

// Three requests of 1055 bytes take 3165 of 4096 and a fourth would need 4220, so a block holds
// three. Six requests fill both blocks and the seventh has to overflow.
TEST(ThreadsafeLinearAllocator, BlocksAreReusedOnceIdle)
{
  // Two 4 KB blocks: each 1 KB request reserves 1 KB + 31 bytes.
  ThreadsafeLinearAllocator allocator(4096, 2, "test");
  std::vector<void*> blocks;
  for (int i = 0; i < 6; ++i)
    blocks.push_back(allocator.Allocate(1024, 16));
  EXPECT_EQ(allocator.GetBlockCount(), 2);
  EXPECT_EQ(allocator.GetOverflowCount(), 0);
  void* overflow = allocator.Allocate(1024, 16);
  EXPECT_EQ(allocator.GetOverflowCount(), 1) << "both blocks busy";
  // -1 means that no block is current, since both are full and the limit of two is reached.
  EXPECT_EQ(allocator.GetCurrentBlockIndex(), -1);

  for (void* block : blocks)
    allocator.Deallocate(block);
  EXPECT_GE(allocator.GetCurrentBlockIndex(), 0) << "an idle block becomes current again";
  void* reused = allocator.Allocate(1024, 16);
  EXPECT_EQ(allocator.GetBlockCount(), 2);
  // Still 1 because the earlier overflow block is live. The new request went into a recycled
  // block, adding neither a block nor an overflow.
  EXPECT_EQ(allocator.GetOverflowCount(), 1);
  allocator.Deallocate(reused);
  allocator.Deallocate(overflow);
  EXPECT_EQ(allocator.GetOverflowCount(), 0);
}

// Four threads each hold one block at a time and fill it with their own byte value, 1 to 4. If two
// live blocks overlapped, a thread would find another's value in its own.
TEST(ThreadsafeLinearAllocator, ConcurrentUseKeepsBlocksApart)
{
  ThreadsafeLinearAllocator allocator(0x4000, 4, "test");
  std::atomic<int> corrupted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
  {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round)
      {
        // Sizes run from 16 to 415 bytes and differ between threads, so block boundaries keep
        // shifting.
        const size_t size = 16 + (round * 7 + t * 13) % 400;
        unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(size, 16));
        std::memset(block, t + 1, size);
        // Gives the other threads a chance to write between the fill and the check, when an
        // overlap would do its damage.
        std::this_thread::yield();
        for (size_t i = 0; i < size; ++i)
          if (block[i] != t + 1)
          {
            ++corrupted;
            break;
          }
        allocator.Deallocate(block);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(corrupted.load(), 0);
  // Overflow allocations are counted while live, so zero here means that none was left behind, not
  // that none ever happened.
  EXPECT_EQ(allocator.GetOverflowCount(), 0);
}

TEST(TLSAllocator, ABlockOfAnotherThreadsStackStaysWithItsThread)
{
  // A worker with a stack takes a block, another thread frees it under the
  // temporary label, then the worker frees it itself. The block never goes
  // to the system heap, and the worker's stack is left untouched.
  struct Shared
  {
    std::atomic<void*> block{nullptr};
    std::atomic<bool> freedElsewhere{false};
    // The two plain fields are written by the worker and read only after WaitForExit, so they need
    // no atomics, unlike the two handshake fields above.
    uint32_t countAfterForeignFree = 0;
    bool emptyAtTheEnd = false;
  };
  // Polls for about five seconds at least (50000 times 100 microseconds) before giving up, then
  // tests the condition once more for the result. The limit turns a missed handshake into a
  // failure instead of a hang.
  auto waitFor = [](const auto& condition) {
    for (int i = 0; i < 50000 && !condition(); ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    return condition();
  };

  struct Case
  {
    const char* freeingThread;
    bool freeingThreadHasAStack;
  };
  const Case cases[] = {{"the main thread", true}, {"a thread without a stack", false}};
  for (const Case& c : cases)
  {
    Shared shared;
    Thread worker;
    worker.Run(
        [](void* data) -> void* {
          Shared* s = static_cast<Shared*>(data);
          StackAllocator* stack = GetMemoryManager().GetCurrentThreadStackAllocator();
          void* block = AllocateMemory(64, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
          s->block = block;
          // The worker holds its block until the other thread has tried to free it; the count read
          // next therefore shows what that attempt did.
          for (int i = 0; i < 50000 && !s->freedElsewhere; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
          s->countAfterForeignFree = stack->GetNumberOfAllocations();
          FreeMemory(block, kMemTempAlloc);
          s->emptyAtTheEnd = stack->GetTop() == nullptr && stack->GetNumberOfAllocations() == 0;
          return nullptr;
        },
        &shared);
    ASSERT_TRUE(waitFor([&] { return shared.block.load() != nullptr; })) << c.freeingThread;
    void* block = shared.block;

    // Capturing has to begin before the free, or the message checked below would be missed.
    ConsoleCapture capture;
    auto freeHere = [&] {
      EXPECT_EQ(GetMemoryManager().GetCurrentThreadStackAllocator() != nullptr, c.freeingThreadHasAStack);
      BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(block);
      // ASSERT_NE returns from the lambda alone, which must therefore return void; the test around
      // it continues.
      ASSERT_NE(owner, nullptr) << c.freeingThread;
      EXPECT_STREQ(owner->GetName(), "ALLOC_TEMP_THREAD") << c.freeingThread;
      EXPECT_EQ(owner->GetPtrSize(block), 64u) << c.freeingThread;
      FreeMemory(block, kMemTempAlloc);
    };
    if (c.freeingThreadHasAStack)
      freeHere();
    else
      std::thread(freeHere).join();
    EXPECT_NE(capture.Text().find("freed on another thread"), std::string::npos) << c.freeingThread;
    shared.freedElsewhere = true;
    worker.WaitForExit(false);
    // Still 1: the foreign free did not take the block off the worker's stack, so the worker's own
    // free is the one that empties it.
    EXPECT_EQ(shared.countAfterForeignFree, 1u) << c.freeingThread;
    EXPECT_TRUE(shared.emptyAtTheEnd) << c.freeingThread;
  }
}
