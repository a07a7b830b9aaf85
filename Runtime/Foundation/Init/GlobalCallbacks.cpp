#include "Runtime/Foundation/Init/GlobalCallbacks.h"

GlobalCallbacks& GetGlobalCallbacks()
{
    static GlobalCallbacks callbacks;
    return callbacks;
}

void RunGlobalCallbacks(GlobalCallbacks::List list)
{
    GetGlobalCallbacks().lists[list].Invoke();
}
