#include "Runtime/Player/Startup/ModuleLifecycle.h"

ModuleLifecycleCallbacks& GetModuleLifecycleCallbacks()
{
    static ModuleLifecycleCallbacks callbacks;
    return callbacks;
}
