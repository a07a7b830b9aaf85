/*
 * Adds three start-up managers to class registration, the first two through their own functions
 * and the start-up method list directly, with its three optional callbacks null.
 */
#include "Runtime/Player/Startup/PreloadedManagers.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Player/Startup/RuntimeInitializeOnLoadManager.h"

void RegisterPreloadedManagerClasses()
{
    PlayerSettings::RegisterClassCallbacksForPlayer();
    InputManager::RegisterClassCallbacksForPlayer();
    RegisterClassCallbacks(RuntimeInitializeOnLoadManager::kClassID, RuntimeInitializeOnLoadManager::RegisterClass,
                           nullptr, nullptr, nullptr);
}
