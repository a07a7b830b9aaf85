/*
 * Checks ParallelSort against an order that ends in a unique index, so exactly one result is right
 * and std::sort can serve as the reference. Entries come from a seeded generator or a descending
 * run, and are read after the returned fence has been synced or where the test expects it to have
 * no group. The job scheduler is global: SchedulerScope creates and destroys it, and two of the
 * tests assert first that none exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Camera/RenderLoops/ParallelSort.h"

namespace
{

TEST(ParallelSort, SlotsGrowWithTheLogOfTheCount)
{
    struct Case
    {
        size_t count;
        // Expected: none below 64, 1 at 64, 2 at 128, 3 just before 512 and 4 from there, which
        // even 1 << 20 does not exceed.
        int slots;
    } cases[] = {{0, 0}, {1, 0}, {63, 0}, {64, 1}, {127, 1}, {128, 2}, {511, 3}, {512, 4}, {1u << 20, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(ParallelSortSlotCount(c.count), c.slots) << c.count;
}

// A pass entry as the forward orders use it: coarse keys with many ties,
// ending in the element index.
struct Entry
{
    int material;
    float distance;
    int index;
};
// The index alone identifies an entry, as no two in a list share one.
bool operator==(const Entry& a, const Entry& b) { return a.index == b.index; }

struct EntryLess
{
    // Both are set or neither: with a set, comparisons that run on several threads at once insert
    // under the mutex.
    std::set<std::thread::id>* threads = nullptr;
    std::mutex* mutex = nullptr;
    bool operator()(const Entry& a, const Entry& b) const
    {
        if (threads != nullptr)
        {
            std::lock_guard<std::mutex> lock(*mutex);
            threads->insert(std::this_thread::get_id());
        }
        if (a.material != b.material)
            return a.material < b.material;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.index < b.index;
    }
};

std::vector<Entry> MakeEntries(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Entry> entries(count);
    // Seven materials and fifty distances give 350 key pairs, so 20000 entries must tie and reach
    // the index comparison.
    for (size_t i = 0; i < count; ++i)
        entries[i] = Entry{static_cast<int>(random() % 7), static_cast<float>(random() % 50), static_cast<int>(i)};
    return entries;
}

struct SchedulerScope
{
    explicit SchedulerScope(int workers) { CreateJobScheduler(workers); }
    ~SchedulerScope() { DestroyJobScheduler(); }
};

TEST(ParallelSort, OrderEndingInTheIndexEqualsStdSort)
{
    ASSERT_FALSE(IsJobSchedulerCreated());
    for (int workers : {0, 2})
    {
        SchedulerScope scheduler(workers);
        for (size_t count : {size_t(0), size_t(1), size_t(31), size_t(63), size_t(64), size_t(700), size_t(20000)})
        {
            std::vector<Entry> entries = MakeEntries(count, static_cast<unsigned>(count) + 1);
            std::vector<Entry> expected = entries;
            std::sort(expected.begin(), expected.end(), EntryLess());
            JobFence done = ParallelSort(entries.data(), entries.size(), EntryLess());
            SyncJobFence(done);
            EXPECT_EQ(entries, expected) << workers << " workers, " << count << " elements";
        }
    }
}

TEST(ParallelSort, SmallListsStayOnTheCallingThread)
{
    SchedulerScope scheduler(2);
    std::mutex mutex;
    for (size_t count : {size_t(63), size_t(64)})
    {
        std::set<std::thread::id> threads;
        std::vector<Entry> entries = MakeEntries(count, 5);
        JobFence done = ParallelSort(entries.data(), entries.size(), EntryLess{&threads, &mutex});
        SyncJobFence(done);
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), EntryLess()));
        // 63 elements get no slot and must be compared on the caller alone; 64 get one, so a
        // second thread may join.
        EXPECT_LE(threads.size(), count == 63 ? 1u : 2u) << count;
        if (count == 63)
        {
            EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
        }
    }
}

TEST(ParallelSort, WorksWithoutAScheduler)
{
    ASSERT_FALSE(IsJobSchedulerCreated());
    std::vector<Entry> entries = MakeEntries(5000, 9);
    JobFence done = ParallelSort(entries.data(), entries.size(), EntryLess());
    // Without a scheduler the list is already sorted on return, so there is no fence to sync.
    EXPECT_FALSE(done.HasGroup());
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), EntryLess()));
}

TEST(ParallelSort, DegenerateInputsFallBackToHeapSortAndStaySorted)
{
    SchedulerScope scheduler(2);
    // All equal keys but the index, descending: the worst shape for pivots.
    std::vector<Entry> entries(4096);
    for (int i = 0; i < 4096; ++i)
        entries[i] = Entry{1, 1.0f, 4095 - i};
    JobFence done = ParallelSort(entries.data(), entries.size(), EntryLess());
    SyncJobFence(done);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(entries[i].index, i);
}

} // namespace
