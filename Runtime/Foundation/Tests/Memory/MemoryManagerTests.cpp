/*
 * Checks how the memory manager routes labelled requests to its allocators, how it reports running
 * out of memory, and how the small block heap behaves across frees and threads. Most tests take
 * blocks through the global functions or operator new, then ask the manager or an allocator who
 * owns the address, before and after the free. The allocators are shared by the whole process, so
 * usage is compared with a baseline read at the start of a test. Some blocks are taken during
 * static initialisation and handed to one test that checks and frees them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/Heap/SmallBlockHeap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Foundation/Tests/Memory/ProcessMappings.h"

namespace
{
// Taken during static initialisation, before the memory manager is set up.
void* gTakenBeforeSetUp = AllocateMemory(64, 16, kMemDefault, 0, __FILE__, __LINE__);
// A temporary request made this early has no thread stack to come from and lands in the fallback
// allocator like the other two.
void* gTempTakenBeforeSetUp = AllocateMemory(32, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
int* gNewBeforeSetUp = new int(42);

// An allocation no system can serve.
constexpr size_t kImpossibleSize = size_t(1) << 46;

MemoryManager& Manager()
{
  return GetMemoryManager();
}

// Asks by address alone, whatever label the block was taken under. An address that no allocator
// claims, such as that of a freed block, gives "(none)" and not a null dereference.
std::string OwnerName(const void* pointer)
{
  BaseAllocator* owner = Manager().GetAllocatorContainingPtr(pointer);
  return owner != nullptr ? owner->GetName() : "(none)";
}

bool IsAligned(const void* pointer, size_t alignment)
{
  return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}
} // namespace

TEST(MemoryManager, LabelsMapToTheirAllocators)
{
  struct Case
  {
    MemLabelIdentifier label;
    const char* allocator;
    // Not implied by the allocator: kMemTempOverflow is temporary although ALLOC_DEFAULT serves
    // it.
    bool temporary;
  };
  const Case cases[] = {
      {kMemDefault, "ALLOC_DEFAULT", false},         {kMemPermanent, "ALLOC_DEFAULT", false},
      {kMemNewDelete, "IOS new_delete", false},      {kMemBaseObject, "ALLOC_GAMEOBJECT", false},
      {kMemDynamicGeometry, "ALLOC_GFX", false},     {kMemVertexData, "ALLOC_GFX", false},
      {kMemImmediateGeometry, "ALLOC_GFX", false},   {kMemGeometry, "ALLOC_GFX", false},
      {kMemBatchedGeometry, "ALLOC_GFX", false},     {kMemTexture, "ALLOC_GFX", false},
      {kMemParticles, "ALLOC_DEFAULT", false},       {kMemShader, "ALLOC_DEFAULT", false},
      {kMemProfiler, "ALLOC_PROFILER", false},       {kMemMemoryProfiler, "ALLOC_PROFILER", false},
      {kMemMemoryProfilerString, "ALLOC_PROFILER", false}, {kMemTempAlloc, "ALLOC_TEMP_THREAD", true},
      {kMemTempJobAlloc, "ALLOC_TEMP_JOB", true},    {kMemTempOverflow, "ALLOC_DEFAULT", true},
      {kMemSketchUp, "ALLOC_DEFAULT", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(GetMemoryLabelName(c.label));
    EXPECT_STREQ(Manager().GetAllocator(c.label)->GetName(), c.allocator);
    EXPECT_EQ(Manager().IsTempLabel(c.label), c.temporary);
  }
}

TEST(MemoryManager, RegisteredAllocatorsInCreationOrder)
{
  const char* expected[] = {"ALLOC_DEFAULT",    "ALLOC_TEMP_JOB", "IOS new_delete",
                            "ALLOC_GAMEOBJECT", "ALLOC_GFX",      "ALLOC_PROFILER"};
  // Asserted, so that the loop does not ask for an index that is not there. ALLOC_TEMP_THREAD and
  // ALLOC_FALLBACK are in use but do not belong to this list.
  ASSERT_EQ(Manager().GetAllocatorCount(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_STREQ(Manager().GetRegisteredAllocator(i)->GetName(), expected[i]);
  EXPECT_STREQ(Manager().GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
}

TEST(MemoryManager, LabelNames)
{
  EXPECT_STREQ(GetMemoryLabelName(kMemDefault), "Default");
  EXPECT_STREQ(GetMemoryLabelName(kMemTempAlloc), "TempAlloc");
  EXPECT_STREQ(GetMemoryLabelName(kMemSketchUp), "SketchUp");
  // A number without a name of its own is reported as "Custom".
  EXPECT_STREQ(GetMemoryLabelName(static_cast<MemLabelIdentifier>(115)), "Custom");
}

TEST(MemoryManager, AlignmentIsRoundedUpToSixteen)
{
  struct Case
  {
    size_t requested;
    // 16 is the least that is given. 24 is above that but no power of two, and goes up to 32.
    size_t guaranteed;
  };
  for (Case c : {Case{1, 16}, Case{4, 16}, Case{8, 16}, Case{24, 32}, Case{32, 32}, Case{64, 64}})
  {
    // Eight sizes from 40 to 47 bytes make it less likely that a block is aligned by mere chance.
    for (int i = 0; i < 8; ++i)
    {
      void* pointer = AllocateMemory(40 + i, c.requested, kMemDefault, 0, __FILE__, __LINE__);
      EXPECT_TRUE(IsAligned(pointer, c.guaranteed)) << "alignment " << c.requested;
      FreeMemory(pointer, kMemDefault);
    }
  }
}

TEST(MemoryManager, ZeroSizedRequests)
{
  void* one = AllocateMemory(0, 1, kMemDefault, 0, __FILE__, __LINE__);
  // A request for 0 bytes is served and accounted as one of 1 byte.
  EXPECT_EQ(Manager().GetAllocator(kMemDefault)->GetPtrSize(one), 1u);
  FreeMemory(one, kMemDefault);

  void* first = ::operator new(0);
  void* second = ::operator new(0);
  // C++ requires operator new to return a distinct non-null pointer even for size 0, while both
  // blocks are live.
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsAligned(first, 16));
  EXPECT_TRUE(IsAligned(second, 16));
  EXPECT_EQ(OwnerName(first), "IOS new_delete");
  ::operator delete(first);
  ::operator delete(second);
}

TEST(MemoryManager, GlobalNewGoesThroughTheNewDeleteLabel)
{
  int* value = new int(7);
  std::string text(200, 'x'); // long enough to leave the small-string buffer
  EXPECT_EQ(OwnerName(value), "IOS new_delete");
  EXPECT_EQ(OwnerName(text.data()), "IOS new_delete");
  delete value;
}

TEST(MemoryManager, BlocksTakenBeforeSetUpAreFreedByTheFallback)
{
  if (gTakenBeforeSetUp == nullptr)
    GTEST_SKIP() << "the blocks of static initialisation were freed by an earlier repeat";
  BaseAllocator* fallback = Manager().GetFallbackAllocator();
  EXPECT_EQ(OwnerName(gTakenBeforeSetUp), "ALLOC_FALLBACK");
  EXPECT_EQ(OwnerName(gNewBeforeSetUp), "ALLOC_FALLBACK");
  EXPECT_EQ(OwnerName(gTempTakenBeforeSetUp), "ALLOC_FALLBACK");
  EXPECT_EQ(*gNewBeforeSetUp, 42);

  // Read before the three frees below. The fallback must have lost exactly three blocks
  // afterwards, although two of the frees name another label and one comes from operator delete.
  const uint32_t liveBefore = fallback->GetNumberOfAllocations();
  FreeMemory(gTakenBeforeSetUp, kMemDefault);
  delete gNewBeforeSetUp; // asks the new/delete allocator first, which must not claim it
  FreeMemory(gTempTakenBeforeSetUp, kMemTempAlloc);
  EXPECT_EQ(fallback->GetNumberOfAllocations(), liveBefore - 3);
  EXPECT_TRUE(fallback->CheckIntegrity());
  // The globals outlive the test, so a repeated run in the same process would free them twice.
  // Null makes it skip instead.
  gTakenBeforeSetUp = gTempTakenBeforeSetUp = nullptr;
  gNewBeforeSetUp = nullptr;
}

TEST(MemoryManager, TempAllocOnAThreadWithoutStackUsesDefault)
{
  BaseAllocator* defaultAllocator = Manager().GetAllocator(kMemDefault);
  std::string owner;
  // Starts with the failing value, so the check below passes only if the worker has really asked.
  bool ownedAfterFree = true;
  std::thread worker([&] {
    void* pointer = AllocateMemory(100, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    owner = OwnerName(pointer);
    FreeMemory(pointer, kMemTempAlloc);
    // Asked on the worker right after the free, when the block may still sit in that thread's
    // cache: a cached block must not count as owned.
    ownedAfterFree = defaultAllocator->Contains(pointer);
  });
  // The join also makes the worker's writes to the two locals visible here, so they need no lock.
  worker.join();
  EXPECT_EQ(owner, "ALLOC_DEFAULT");
  EXPECT_FALSE(ownedAfterFree);
}

TEST(MemoryManager, TempAllocFallbackFreedOnAThreadWithAStack)
{
  // Served by label 0 on a thread without a stack, freed under the temporary
  // label on the main thread (which has one): label 0 must free it.
  void* pointer = nullptr;
  std::thread worker([&] { pointer = AllocateMemory(100, 16, kMemTempAlloc, 0, __FILE__, __LINE__); });
  worker.join();
  // Without a stack on this thread the free would take the same path as in the previous test, and
  // the mixed case would go unchecked.
  ASSERT_NE(Manager().GetCurrentThreadStackAllocator(), nullptr);
  BaseAllocator* jobAllocator = Manager().GetAllocator(kMemTempJobAlloc);
  const size_t jobUsed = jobAllocator->GetAllocatedMemorySize();
  FreeMemory(pointer, kMemTempAlloc);
  EXPECT_EQ(Manager().GetAllocatorContainingPtr(pointer), nullptr);
  // The job allocator serves a temporary label too, but must not be charged for a block it did not
  // hand out.
  EXPECT_EQ(jobAllocator->GetAllocatedMemorySize(), jobUsed);
}

TEST(MemoryManager, TempAllocOnTheMainThreadUsesItsStack)
{
  StackAllocator* stack = Manager().GetCurrentThreadStackAllocator();
  ASSERT_NE(stack, nullptr);
  EXPECT_GE(stack->GetBlockSize(), MemoryManager::kMainThreadStackSize); // grows after overflows
  void* pointer = AllocateMemory(128, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
  // The newest block is the top of the stack, and freeing it uncovers the one before. Null after
  // the free means an empty stack, so this test needs the thread to hold no other temporary block.
  EXPECT_EQ(stack->GetTop(), pointer);
  FreeMemory(pointer, kMemTempAlloc);
  EXPECT_EQ(stack->GetTop(), nullptr);
}

TEST(MemoryManager, Reallocate)
{
  void* fresh = ReallocateMemory(nullptr, 0, 16, kMemDefault, 0, __FILE__, __LINE__);
  ASSERT_NE(fresh, nullptr) << "null is allocated (size 0 becomes 1)";
  FreeMemory(fresh, kMemDefault);

  char* block = static_cast<char*>(ReallocateMemory(nullptr, 32, 16, kMemDefault, 0, __FILE__, __LINE__));
  ASSERT_NE(block, nullptr);
  // 31 characters and the terminator, so the block is full and can be compared as a string after
  // each move.
  std::memcpy(block, "0123456789abcdef0123456789abcde", 32);
  block = static_cast<char*>(ReallocateMemory(block, 4096, 16, kMemDefault, 0, __FILE__, __LINE__));
  EXPECT_STREQ(block, "0123456789abcdef0123456789abcde");

  // Under another label: moved to that label's allocator, contents kept.
  char* moved = static_cast<char*>(ReallocateMemory(block, 64, 16, kMemBaseObject, 0, __FILE__, __LINE__));
  // The shrink from 4096 to 64 bytes still covers the 32 that were written.
  EXPECT_EQ(OwnerName(moved), "ALLOC_GAMEOBJECT");
  EXPECT_STREQ(moved, "0123456789abcdef0123456789abcde");
  // Size 0 frees a live block and returns null, unlike the null pointer with size 0 above, which
  // gets a new block. `moved` is used as a mere address from here on.
  EXPECT_EQ(ReallocateMemory(moved, 0, 16, kMemBaseObject, 0, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(Manager().GetAllocatorContainingPtr(moved), nullptr);
}

TEST(MemoryManager, FreedSmallBlocksAreReusedAndNotOwnedMeanwhile)
{
  BaseAllocator* heap = Manager().GetAllocator(kMemDefault);
  const size_t usedBefore = heap->GetAllocatedMemorySize();
  const uint32_t countBefore = heap->GetNumberOfAllocations();
  // 100 rounds up to 112, which is 7 times 16, so this block and the 112-byte one below share a
  // size class.
  void* first = AllocateMemory(100, 16, kMemDefault, 0, __FILE__, __LINE__);
  std::memset(first, 0x5A, 100);
  FreeMemory(first, kMemDefault);
  EXPECT_EQ(Manager().GetAllocatorContainingPtr(first), nullptr);
  EXPECT_EQ(heap->GetAllocatedMemorySize(), usedBefore);
  EXPECT_EQ(heap->GetNumberOfAllocations(), countBefore);

  // Any size of the same 16-byte class may take the block again.
  void* second = AllocateMemory(112, 16, kMemDefault, 0, __FILE__, __LINE__);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_EQ(second, first);
#endif
  std::memset(second, 0x33, 112);
  EXPECT_EQ(heap->GetPtrSize(second), 112u);
  // The total grows by the 112 bytes asked for now; nothing of the earlier 100 is left in it.
  EXPECT_EQ(heap->GetAllocatedMemorySize(), usedBefore + 112);
  EXPECT_EQ(heap, Manager().GetAllocatorContainingPtr(second));
  FreeMemory(second, kMemDefault);
  EXPECT_FALSE(heap->Contains(second));

  // A thread that frees blocks into its cache and ends leaves the counts exact.
  std::thread([] {
    for (int i = 0; i < 64; ++i)
      FreeMemory(AllocateMemory(32, 16, kMemDefault, 0, __FILE__, __LINE__), kMemDefault);
  }).join();
  EXPECT_EQ(heap->GetNumberOfAllocations(), countBefore);
}

TEST(MemoryManager, ReallocateTempBlockKeepsContents)
{
  char* block = static_cast<char*>(AllocateMemory(16, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
  std::strcpy(block, "temporary");
  // The block leaves the stack for another allocator, so the contents have to be copied across and
  // the old place given up.
  block = static_cast<char*>(ReallocateMemory(block, 2 * 1024 * 1024, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
  EXPECT_STREQ(block, "temporary");
  FreeMemory(block, kMemTempAlloc);
  // The larger stack remains for later tests, so they can check just a lower bound for its size.
  Manager().FrameMaintenance(false); // lets the stack grow after its overflow
}

TEST(MemoryManager, OutOfMemoryWithReturnNullIsSilent)
{
  // Has to exist before the failing request, or its output would be missed.
  ConsoleCapture capture;
  EXPECT_EQ(AllocateMemory(kImpossibleSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "f.cpp", 3),
            nullptr);
  EXPECT_EQ(capture.Text(), "");
}

TEST(MemoryManager, OutOfMemoryPrintsAndLogsTheOverview)
{
  ConsoleCapture capture;
  // Asks for alignment 8, yet the report says 16: the alignment is raised before the request
  // fails.
  EXPECT_EQ(AllocateMemory(kImpossibleSize, 8, kMemDefault, 0, "Thing.cpp", 12), nullptr);
  const std::string text = capture.Text();
  const std::string header = "Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: " +
                             std::to_string(kImpossibleSize) +
                             "B with 16 alignment. MemoryLabel: Default\n"
                             "Allocation happend at: Line:12 in Thing.cpp\n"
                             "Memory overview\n\n"
                             "[ ALLOC_DEFAULT ] used: ";
  // A search that may match only at position 0, that is, a test for the prefix. The usage figures
  // after it vary from run to run and are not compared.
  EXPECT_EQ(text.rfind(header, 0), 0u) << text;
  for (const char* name : {"ALLOC_TEMP_JOB", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"})
    EXPECT_NE(text.find(std::string("[ ") + name + " ] used: "), std::string::npos) << name;
  // Printed once, then logged once as an error at line 980 without a file.
  const std::string report = text.substr(0, text.find("Could not allocate", 1));
  EXPECT_EQ(text, report + report + "\n \n(Filename:  Line: 980)\n\n");
}

TEST(MemoryManager, OutOfMemoryNamesCustomLabels)
{
  ConsoleCapture capture;
  EXPECT_EQ(AllocateMemory(kImpossibleSize, 16, static_cast<MemLabelIdentifier>(200), 0, "", 0), nullptr);
  EXPECT_NE(capture.Text().find("MemoryLabel: Custom\n"), std::string::npos);
}

TEST(MemoryManager, OutOfMemoryNamesLabelsByTheirFixedNumbers)
{
  // The label is passed below as the bare number 97, so the enum has to keep its values for the
  // name to match.
  static_assert(kMemTempAlloc == 97 && kMemString == 59 && kMemDynamicArray == 61);
  ConsoleCapture capture;
  // Called directly, so the report can be checked without a request that fails.
  Manager().ReportOutOfMemory(64, 16, static_cast<MemLabelIdentifier>(97), 7, "Temp.cpp");
  EXPECT_NE(capture.Text().find("MemoryLabel: TempAlloc\n"), std::string::npos);
}

TEST(MemoryManagerDeathTest, OperatorNewNeverReturnsNull)
{
  // The statement runs in a child process and its stderr is matched, so the console is sent there
  // first. Should operator new return, the child would print the pointer and go on, and the test
  // would fail because nothing died.
  EXPECT_DEATH(
      {
        SetConsoleOutputStream(stderr);
        void* pointer = ::operator new(kImpossibleSize);
        std::fprintf(stderr, "returned %p\n", pointer);
      },
      "Overloaded New\n.*\\[ ALLOC_DEFAULT \\] used: ");
}

TEST(MemoryManager, SmallBlocksAreOwnedOnlyAtTheirStartWhileLive)
{
  BaseAllocator* heap = Manager().GetAllocator(kMemDefault);
  BaseAllocator* other = Manager().GetAllocator(kMemBaseObject);
  const size_t usedBefore = heap->GetAllocatedMemorySize();
  const uint32_t countBefore = heap->GetNumberOfAllocations();
  // Both ends of the size classes, and a block too large to be small.
  const size_t sizes[] = {1, 16, 17, 255, 256, 257, 1023, 1024, 1025};
  std::vector<char*> blocks;
  size_t total = 0;
  for (size_t size : sizes)
  {
    char* block = static_cast<char*>(AllocateMemory(size, 16, kMemDefault, 0, __FILE__, __LINE__));
    ASSERT_TRUE(IsAligned(block, 16));
    std::memset(block, 0x77, size);
    blocks.push_back(block);
    total += size;
  }
  // The sum is of the sizes asked for, 3874 bytes here, not of the rounded class sizes.
  EXPECT_EQ(heap->GetAllocatedMemorySize(), usedBefore + total);
  EXPECT_EQ(heap->GetNumberOfAllocations(), countBefore + std::size(sizes));
  for (size_t i = 0; i < blocks.size(); ++i)
  {
    SCOPED_TRACE(sizes[i]);
    // The exact size is kept for each block: 17 is reported as 17, although its class is larger.
    EXPECT_EQ(heap->GetPtrSize(blocks[i]), sizes[i]);
    EXPECT_TRUE(heap->Contains(blocks[i]));
    EXPECT_FALSE(other->Contains(blocks[i]));
    // Before and inside the block; 8 bytes in shares its first granule.
    for (ptrdiff_t offset : {-16, -8, 8, 16})
    {
      // Skips offsets at or past the end, which may belong to a neighbour: for 1 byte both 8 and
      // 16 are skipped, for 17 bytes both are tested. The cast keeps the comparison signed; as
      // unsigned numbers, -16 and -8 would be huge and be skipped as well.
      if (offset >= static_cast<ptrdiff_t>(sizes[i]))
        continue;
      EXPECT_FALSE(heap->Contains(blocks[i] + offset)) << offset;
      EXPECT_EQ(Manager().GetAllocatorContainingPtr(blocks[i] + offset), nullptr) << offset;
    }
    // An interior pointer of a small block freed under the label frees
    // nothing and never reaches the system heap.
    if (sizes[i] > 16 && SmallBlockHeap::InAnyArena(blocks[i]))
    {
      // The size check above puts this address inside the block. The arena check leaves out blocks
      // that do not come from the small block heap, such as the one of 1025 bytes.
      FreeMemory(blocks[i] + 16, kMemDefault);
      EXPECT_TRUE(heap->Contains(blocks[i]));
      EXPECT_EQ(heap->GetNumberOfAllocations(), countBefore + std::size(sizes));
    }
  }
  for (char* block : blocks)
  {
    FreeMemory(block, kMemDefault);
    EXPECT_FALSE(heap->Contains(block));
    // The address is still inside an arena after the free, so the guard can be asked about a dead
    // block. Outside the arenas a second free would not be caught this way.
    if (SmallBlockHeap::InAnyArena(block))
      FreeMemory(block, kMemDefault); // a second free finds no live block
  }
  EXPECT_EQ(heap->GetAllocatedMemorySize(), usedBefore);
  EXPECT_EQ(heap->GetNumberOfAllocations(), countBefore);
}

TEST(MemoryManager, SmallBlocksFreedOnOtherThreadsKeepCountsExact)
{
  // More blocks per class than a thread cache holds, so batches move
  // through the shared lists; each thread frees the blocks another took.
  constexpr int kThreads = 4;
  constexpr int kBlocks = 300;
  BaseAllocator* heap = Manager().GetAllocator(kMemBaseObject);
  const size_t usedBefore = heap->GetAllocatedMemorySize();
  const uint32_t countBefore = heap->GetNumberOfAllocations();
  std::vector<void*> taken[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&taken, t] {
      for (int i = 0; i < kBlocks; ++i)
      {
        // Gives 8, 48, 88, 128 and 168 bytes in turn, so a thread takes 60 blocks of each size.
        const size_t size = 8 + (i % 5) * 40;
        void* block = AllocateMemory(size, 16, kMemBaseObject, 0, __FILE__, __LINE__);
        std::memset(block, t, size);
        // A thread appends to its own vector alone, so there is no lock. The joins below make the
        // vectors complete before other threads read them.
        taken[t].push_back(block);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  // The joined thread objects cannot be joined again, so they must go before the second round is
  // added.
  threads.clear();
  // 4 threads with 300 blocks each make 1200 live blocks, though the threads that took them have
  // ended.
  EXPECT_EQ(heap->GetNumberOfAllocations(), countBefore + kThreads * kBlocks);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&taken, t] {
      // Thread 0 frees the blocks of thread 1, and so on round to thread 3, which frees those of
      // thread 0. So a list is freed exactly once, and not by the thread with the same number.
      for (void* block : taken[(t + 1) % kThreads])
        FreeMemory(block, kMemBaseObject);
      // Reused at once from this thread's cache.
      for (int i = 0; i < 64; ++i)
        FreeMemory(AllocateMemory(48, 16, kMemBaseObject, 0, __FILE__, __LINE__), kMemBaseObject);
    });
  for (std::thread& thread : threads)
    thread.join();
  // Exact only now that the threads have ended.
  EXPECT_EQ(heap->GetAllocatedMemorySize(), usedBefore);
  EXPECT_EQ(heap->GetNumberOfAllocations(), countBefore);
  for (const std::vector<void*>& blocks : taken)
    for (void* block : blocks)
      ASSERT_EQ(Manager().GetAllocatorContainingPtr(block), nullptr);
}

TEST(MemoryManager, SmallBlocksLeftByAnEndingThreadAreHandedOutOnceEach)
{
  // A thread frees more blocks than its cache holds (whole batches go to
  // the shared list) and ends with its cache full (those blocks go back one
  // by one), along with the blocks its last refill left unused. A second
  // thread then takes as many and a cache's worth more: every block exactly
  // once, and each of the freed ones among them.
  constexpr size_t kSize = 1000; // a class little else uses
  constexpr int kBlocks = 200;
  std::vector<void*> freed;
  std::thread([&freed] {
    for (int i = 0; i < kBlocks; ++i)
      freed.push_back(AllocateMemory(kSize, 16, kMemBaseObject, 0, __FILE__, __LINE__));
    for (void* block : freed)
      FreeMemory(block, kMemBaseObject);
  }).join();
  std::vector<void*> taken;
  std::thread([&taken] {
    // The surplus of one cache's worth makes up for blocks the first thread's last refill brought
    // in but never handed out, which may come before some of the freed ones.
    for (uint32_t i = 0; i < kBlocks + SmallBlockCache::kBlocksPerClass; ++i)
    {
      taken.push_back(AllocateMemory(kSize, 16, kMemBaseObject, 0, __FILE__, __LINE__));
      std::memset(taken.back(), 0x5A, kSize);
    }
  }).join();
  const std::set<void*> distinct(taken.begin(), taken.end());
  // All the blocks are still live here, so an address that occurs twice would mean one block with
  // two owners. The set drops repeats and would be smaller than the vector.
  EXPECT_EQ(distinct.size(), taken.size());
  if (SmallBlockHeap::InAnyArena(freed.front())) // not when sanitizers turn the heap off
  {
    for (void* block : freed)
      EXPECT_EQ(distinct.count(block), 1u);
  }
  for (void* block : taken)
    FreeMemory(block, kMemBaseObject);
}

TEST(SmallBlockHeap, HugePagesOnlyWhereTheHeapHasFilledOne)
{
  if (!processmappings::KernelHasHugePages())
    GTEST_SKIP() << "the kernel has no huge pages";
  // A heap of its own (never freed, as every heap), carving slab after slab
  // of one class through two arenas.
  static SmallBlockHeap heap;
  // Must come before the first Take. The heap is static, so its arenas stay valid until the
  // process ends.
  heap.Enable();
  ASSERT_TRUE(heap.IsEnabled());
  const size_t classIndex = SmallBlockCache::ClassOf(1024);
  std::vector<char*> blocks;
  // 4600 blocks of 1024 bytes come to about 4.5 MB, more than two huge pages of 2 MB, which
  // carries the heap into a second arena.
  for (int i = 0; i < 4600; ++i) // about 72 slabs
    blocks.push_back(static_cast<char*>(heap.Take(classIndex)));
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  // Shifting the offset within the arena out of an address leaves a number that blocks of the same
  // arena share.
  const uintptr_t firstArena = reinterpret_cast<uintptr_t>(blocks.front()) >> SmallBlockHeap::kArenaShift;
  int checked = 0;
  for (char* block : blocks)
  {
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const bool inFirstArena = address >> SmallBlockHeap::kArenaShift == firstArena;
    const bool firstHalf = (address & ((uintptr_t(1) << SmallBlockHeap::kArenaShift) - 1)) < kHugePage;
    // Keeps the blocks in about the first 64 KB of a huge page, and the first and last block
    // wherever they lie. A lookup reads /proc/self/smaps from the start, so doing it for all 4600
    // would be slow.
    if (block != blocks.front() && block != blocks.back() && (address & (kHugePage - 1)) > 0x10000)
      continue; // one block per half is enough
    // Advice is held back just for the first half of the first arena, while the heap has yet to
    // show that it fills a huge page. The second half and the next arena are advised.
    const bool advised = !(inFirstArena && firstHalf);
    EXPECT_EQ(processmappings::MappingHolding(block).HasFlag("hg"), advised)
        << (inFirstArena ? "first" : "second") << " arena, " << (firstHalf ? "first" : "second") << " half";
    ++checked;
  }
  // Guards against a loop that skips nearly everything: both halves of the first arena and the
  // start of the second should be seen.
  EXPECT_GE(checked, 3);
  EXPECT_NE(reinterpret_cast<uintptr_t>(blocks.back()) >> SmallBlockHeap::kArenaShift, firstArena)
      << "the blocks reach a second arena";
}

TEST(MemoryManager, SmallBlocksTakenOneAfterAnotherLieInAddressOrder)
{
  // Objects made one after another are usually walked in that order later:
  // blocks newly carved from a slab come forward through it, so the walk
  // runs forward through memory too.
  constexpr size_t kSize = 976; // a class of a label little else uses
  constexpr int kBlocks = 100;
  std::vector<void*> taken;
  // A new thread starts with an empty cache, so blocks freed earlier on the main thread's cache do
  // not mix into the order.
  std::thread([&taken] {
    for (int i = 0; i < kBlocks; ++i)
      taken.push_back(AllocateMemory(kSize, 16, kMemProfiler, 0, __FILE__, __LINE__));
  }).join();
  if (SmallBlockHeap::InAnyArena(taken.front())) // not when sanitizers turn the heap off
  {
    int forward = 0;
    for (int i = 1; i < kBlocks; ++i)
    {
      const auto before = reinterpret_cast<uintptr_t>(taken[i - 1]);
      const auto after = reinterpret_cast<uintptr_t>(taken[i]);
      // Pairs that straddle two slabs are left out, since the next slab may lie at a lower
      // address.
      if (before >> SmallBlockHeap::kSlabShift == after >> SmallBlockHeap::kSlabShift)
      {
        EXPECT_GT(after, before) << "block " << i;
        ++forward;
      }
    }
    // More than 50 of the 99 pairs must have been compared, or the order would hardly have been
    // tested.
    EXPECT_GT(forward, kBlocks / 2);
  }
  for (void* block : taken)
    FreeMemory(block, kMemProfiler);
}
