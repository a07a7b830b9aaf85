#pragma once
// The render loops' list sort: an introspective sort that hands large
// partitions to the job system while the calling thread keeps sorting the
// rest. Up to four extra jobs per sort (floor(log2 n) - 5 of them), none for
// lists under 64 elements. The sort is not stable: an ordering that must be
// deterministic ends with the element index.
//
// Handed-out parts go to a list of pending ranges that the calling thread
// and the jobs take from whenever they finish a range, largest first, so a
// thread that gets less processor time than the others holds up only the
// range it is sorting. Each hand-out also starts one more job while slots
// are free.
//
// Threading: ParallelSort returns after the calling thread's share (its
// ranges, then pending ones until none is left); the elements are sorted
// when the returned fence completes (the caller syncs it before reading the
// list). Each range is sorted by one thread; the slot counter and the
// pending list (under its mutex) are the only shared state. Ownership: the
// sort record is freed by its clean-up job.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

#include "Runtime/Foundation/Jobs/JobScheduler.h"

constexpr int kParallelSortMaxSlots = 4;
constexpr ptrdiff_t kParallelSortInsertionLimit = 31; // ranges this size or smaller use insertion sort

// Extra jobs a sort of `count` elements may use: floor(log2 count) - 5, within 0..4.
inline int ParallelSortSlotCount(size_t count)
{
    int log2 = 0;
    while (count > 1)
    {
        count >>= 1;
        ++log2;
    }
    return std::clamp(log2 - 5, 0, kParallelSortMaxSlots);
}

template <class T, class Less>
class ParallelSorter
{
public:
    // Sorts [data, data + count) by `less`; see the header comment.
    static JobFence Sort(T* data, size_t count, Less less)
    {
        auto* record = new ParallelSorter(less, ParallelSortSlotCount(count), count);
        record->SortRange(data, data + count, static_cast<ptrdiff_t>(count));
        record->SortPendingRanges();
        JobFence cleanup;
        if (IsJobSchedulerCreated())
            ScheduleJob(cleanup, &ParallelSorter::CleanupJob, record);
        else
            CleanupJob(record);
        return cleanup;
    }

private:
    struct Range
    {
        T* first = nullptr;
        T* last = nullptr;
        ptrdiff_t budget = 0;
    };
    struct Slot
    {
        ParallelSorter* record = nullptr;
        JobFence fence;
    };

    // Parts under 1/32 of the list are sorted where they are: pieces that
    // small balance the threads well enough and keep the pending list short.
    static constexpr size_t kMinShareDivisor = 32;

    ParallelSorter(Less less, int usable, size_t count)
        : m_Less(less), m_UsableSlots(IsJobSchedulerCreated() ? usable : 0),
          m_MinShare(std::max<ptrdiff_t>(kParallelSortInsertionLimit + 1, static_cast<ptrdiff_t>(count / kMinShareDivisor)))
    {
    }

    static void SlotJob(void* data)
    {
        static_cast<Slot*>(data)->record->SortPendingRanges();
    }

    // Slots are taken in increasing order, each by the calling thread or by
    // a job of a lower slot. Once slots 0..i-1 are done no one can take
    // another, so the count is read again after each wait. Every pending
    // range is taken before the thread that queued it finishes.
    static void CleanupJob(void* data)
    {
        auto* record = static_cast<ParallelSorter*>(data);
        for (int i = 0; i < record->TakenSlotCount(); ++i)
            SyncJobFence(record->m_Slots[i].fence);
        delete record;
    }

    int TakenSlotCount() const
    {
        return std::min(m_NextSlot.load(std::memory_order_acquire) + 1, m_UsableSlots);
    }

    void SortPendingRanges()
    {
        for (;;)
        {
            Range range;
            {
                std::lock_guard<std::mutex> lock(m_PendingMutex);
                if (m_Pending.empty())
                    return;
                range = m_Pending.front();
                m_Pending.pop_front();
            }
            SortRange(range.first, range.last, range.budget);
        }
    }

    // Queues [first, last) for any thread when jobs may be used and the part
    // is a worthwhile share; starts a job on the next slot while one is free.
    bool TryHandOff(T* first, T* last, ptrdiff_t budget)
    {
        if (m_UsableSlots == 0 || last - first < m_MinShare)
            return false;
        {
            std::lock_guard<std::mutex> lock(m_PendingMutex);
            m_Pending.push_back(Range{first, last, budget});
        }
        if (m_NextSlot.load(std::memory_order_relaxed) + 1 >= m_UsableSlots)
            return true;
        int index = m_NextSlot.fetch_add(1, std::memory_order_acq_rel) + 1;
        if (index >= m_UsableSlots)
        {
            m_NextSlot.store(m_UsableSlots, std::memory_order_release);
            return true;
        }
        Slot& slot = m_Slots[index];
        slot.record = this;
        ScheduleJob(slot.fence, &ParallelSorter::SlotJob, &slot);
        return true;
    }

    // The left part of each partition is handed out when it is a worthwhile
    // share; the right part always stays with this thread, which so keeps
    // sorting while it hands out pieces.
    void SortRange(T* first, T* last, ptrdiff_t budget)
    {
        while (last - first > kParallelSortInsertionLimit)
        {
            if (budget <= 0)
            {
                std::make_heap(first, last, m_Less);
                std::sort_heap(first, last, m_Less);
                return;
            }
            budget = budget * 3 / 4;
            T* split = Partition(first, last);
            if (split - first > kParallelSortInsertionLimit)
            {
                if (!TryHandOff(first, split, budget))
                    SortRange(first, split, budget);
            }
            else
                InsertionSort(first, split);
            first = split;
        }
        InsertionSort(first, last);
    }

    T* Median3(T* a, T* b, T* c)
    {
        if (m_Less(*a, *b))
            return m_Less(*b, *c) ? b : (m_Less(*a, *c) ? c : a);
        return m_Less(*a, *c) ? a : (m_Less(*b, *c) ? c : b);
    }

    T* ChoosePivot(T* first, T* last)
    {
        ptrdiff_t n = last - first;
        T* middle = first + n / 2;
        if (n <= 64)
            return Median3(first, middle, last - 1);
        ptrdiff_t eighth = n / 8;
        return Median3(Median3(first, first + eighth, first + 2 * eighth), Median3(middle - eighth, middle, middle + eighth),
                       Median3(last - 1 - 2 * eighth, last - 1 - eighth, last - 1));
    }

    // Hoare partition around the pivot moved to the front: both parts are
    // non-empty, every element of the left part is not greater than every
    // element of the right part.
    T* Partition(T* first, T* last)
    {
        std::swap(*first, *ChoosePivot(first, last));
        T pivot = *first;
        T* i = first - 1;
        T* j = last;
        for (;;)
        {
            do
                ++i;
            while (m_Less(*i, pivot));
            do
                --j;
            while (m_Less(pivot, *j));
            if (i >= j)
                return j + 1;
            std::swap(*i, *j);
        }
    }

    void InsertionSort(T* first, T* last)
    {
        for (T* i = first + 1; i < last; ++i)
        {
            T value = std::move(*i);
            T* j = i;
            for (; j > first && m_Less(value, *(j - 1)); --j)
                *j = std::move(*(j - 1));
            *j = std::move(value);
        }
    }

    Less m_Less;
    int m_UsableSlots;
    ptrdiff_t m_MinShare; // elements; never below the insertion-sort limit + 1
    std::atomic<int> m_NextSlot{-1};
    std::mutex m_PendingMutex;
    std::deque<Range> m_Pending; // queued parts, oldest (largest) first
    Slot m_Slots[kParallelSortMaxSlots];
};

template <class T, class Less>
JobFence ParallelSort(T* data, size_t count, Less less)
{
    return ParallelSorter<T, Less>::Sort(data, count, less);
}
