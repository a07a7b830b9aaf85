/*
 * Builds the process's one callback record on first use and runs its untyped lists by number.
 */
#include "Runtime/Foundation/Init/GlobalCallbacks.h"

GlobalCallbacks& GlobalCallbacks::Get()
{
    // Zero-initialised before any module registers.
    static GlobalCallbacks callbacks;
    return callbacks;
}

void RunGlobalCallbacks(GlobalCallbacks::List list)
{
    GlobalCallbacks::Get().lists[list].Invoke();
}
