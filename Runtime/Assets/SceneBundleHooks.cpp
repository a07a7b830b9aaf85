/*
 * Holds one process-wide copy of the hooks, whose pointers start null.
 */
#include "Runtime/Assets/SceneBundleHooks.h"

namespace
{
SceneBundleHooks s_Hooks;
}

void SetSceneBundleHooks(const SceneBundleHooks& hooks)
{
    s_Hooks = hooks;
}

const SceneBundleHooks& GetSceneBundleHooks()
{
    return s_Hooks;
}
