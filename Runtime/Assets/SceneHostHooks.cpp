/*
 * Stores the host's hooks by value; setting them replaces the lot.
 */
#include "Runtime/Assets/SceneHostHooks.h"

namespace
{
SceneHostHooks s_HostHooks;
}

void SetSceneHostHooks(const SceneHostHooks& hooks)
{
    s_HostHooks = hooks;
}

const SceneHostHooks& GetSceneHostHooks()
{
    return s_HostHooks;
}
