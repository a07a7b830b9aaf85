/*
 * Compares the reported counts with the affinity mask read directly from the system, then repeats
 * the check on a thread pinned to one processor.
 */
#include <thread>

#include <gtest/gtest.h>
#include <sched.h>

#include "Runtime/Platform/ProcessorCount.h"

namespace
{
// The calling thread's count follows its affinity, not the device's size.
TEST(ProcessorCount, ThisThreadCountsTheProcessorsItMayRunOn)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(GetProcessorCountOfThisThread(), CPU_COUNT(&allowed));
    EXPECT_LE(GetProcessorCountOfThisThread(), GetProcessorCountForJobs());

    // Processor 0 may be outside the allowed set, so the first permitted one is looked up.
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    int pinnedCount = 0;
    // Pinning affects only the calling thread, so a separate one leaves the test runner's affinity
    // alone. If pinning fails, pinnedCount stays 0 and the check fails.
    std::thread pinned([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            pinnedCount = GetProcessorCountOfThisThread();
    });
    pinned.join();
    EXPECT_EQ(pinnedCount, 1);
}
}  // namespace
