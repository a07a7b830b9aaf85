// Run with the library's assertions on (the allocator is compiled into this
// executable without NDEBUG).
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Physics2D/World/StackAllocator.h"

namespace
{
TEST(StackAllocatorDebugChecks, AFreeOutOfOrderIsCaught)
{
    // The threadsafe style runs the dying statement in a freshly started copy of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The last argument is matched against the assertion's output, so it must follow the wording
    // of the condition in Free.
    EXPECT_DEATH(
        {
            auto allocator = std::make_unique<b2StackAllocator>();
            void* first = allocator->Allocate(64);
            allocator->Allocate(32);
            allocator->Free(first);
        },
        "p == entry->data");
}

TEST(StackAllocatorDebugChecks, MoreThan32OutstandingAllocationsAreCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loop runs 33 times, and the last request trips the assertion before an entry past the
    // array is written.
    EXPECT_DEATH(
        {
            auto allocator = std::make_unique<b2StackAllocator>();
            for (int i = 0; i <= b2_maxStackEntries; ++i)
                allocator->Allocate(8);
        },
        "m_entryCount < b2_maxStackEntries");
}

TEST(StackAllocatorDebugChecks, InOrderUseRunsClean)
{
    auto allocator = std::make_unique<b2StackAllocator>();
    void* a = allocator->Allocate(64);
    // Too big for the buffer, so both branches of Free run with assertions on.
    void* b = allocator->Allocate(200000);
    allocator->Free(b);
    allocator->Free(a);
    EXPECT_EQ(0, allocator->GetAllocation());
}
} // namespace
