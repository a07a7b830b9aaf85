/*
 * Keeps the one store thread in a function-local static, created on first use.
 */
#include "Runtime/Player/ScreenShotStore.h"

#include "Runtime/Foundation/Threads/Thread.h"

Thread& GetScreenShotStoreThread()
{
    static Thread thread;
    return thread;
}

void WaitForScreenShotStore()
{
    GetScreenShotStoreThread().WaitForExit(true);
}
