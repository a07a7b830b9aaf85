#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Objects/RecursiveFutexLock.h"

namespace
{
void PauseBriefly()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}
}

// The holder may take the lock again; another thread gets it only once the
// holder has given back every level, and is woken from its sleep then.
TEST(RecursiveFutexLock, AReentrantHolderKeepsOthersOutUntilItsLastUnlock)
{
    RecursiveFutexLock lock;
    std::atomic<bool> otherGotIt{false};
    lock.lock();
    lock.lock();
    std::thread other([&] {
        std::lock_guard<RecursiveFutexLock> held(lock);
        otherGotIt = true;
    });
    PauseBriefly();
    EXPECT_FALSE(otherGotIt);
    lock.unlock();
    PauseBriefly();
    EXPECT_FALSE(otherGotIt);
    lock.unlock();
    other.join();
    EXPECT_TRUE(otherGotIt);
}

// Threads fighting over the lock (some re-entering it) never overlap: a
// plain counter they all bump under it comes out exact, and none is left
// asleep.
TEST(RecursiveFutexLock, ContendingThreadsNeverOverlap)
{
    RecursiveFutexLock lock;
    const int kThreads = 4;
    const int kRounds = 20000;
    long counter = 0;
    int inside = 0;
    bool overlapped = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                std::lock_guard<RecursiveFutexLock> held(lock);
                overlapped |= ++inside != 1;
                if ((round + t) % 3 == 0)
                {
                    std::lock_guard<RecursiveFutexLock> again(lock);
                    ++counter;
                }
                else
                {
                    ++counter;
                }
                --inside;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(counter, long(kThreads) * kRounds);
}
