#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/ScreenShotStore.h"

namespace
{
std::atomic<bool> gStored{false};

void* StoreAfterAWhile(void*)
{
    Thread::Sleep(0.02);
    gStored = true;
    return nullptr;
}
}

TEST(ScreenShotStore, ReturnsAtOnceWhenNeverStartedAndJoinsAStartedStore)
{
    WaitForScreenShotStore();
    EXPECT_FALSE(GetScreenShotStoreThread().IsRunning());

    GetScreenShotStoreThread().Run(StoreAfterAWhile, nullptr);
    WaitForScreenShotStore();
    EXPECT_TRUE(gStored); // the store never reads its quit flag: the wait is for the file
    EXPECT_FALSE(GetScreenShotStoreThread().IsRunning());
    WaitForScreenShotStore(); // joined already: not waited for again
}
