/*
 * Holds one hook set for the whole process; installing another replaces every hook at once.
 */
#include "Runtime/Assets/UnusedAssetsScriptingHooks.h"

namespace
{
UnusedAssetsScriptingHooks gHooks;
}

void SetUnusedAssetsScriptingHooks(const UnusedAssetsScriptingHooks& hooks)
{
    gHooks = hooks;
}

const UnusedAssetsScriptingHooks& GetUnusedAssetsScriptingHooks()
{
    return gHooks;
}
