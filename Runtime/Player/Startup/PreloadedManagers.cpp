#include "Runtime/Player/Startup/PreloadedManagers.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Player/Startup/RuntimeInitializeOnLoadManager.h"

void GraphicsSettings::RegisterClass()
{
    RegisterClassAfterBase<GraphicsSettings, GlobalGameManager>("GraphicsSettings", false);
}

void RegisterPreloadedManagerClasses()
{
    PlayerSettings::RegisterClassCallbacksForPlayer();
    InputManager::RegisterClassCallbacksForPlayer();
    RegisterClassCallbacks(GraphicsSettings::kClassID, GraphicsSettings::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(RuntimeInitializeOnLoadManager::kClassID, RuntimeInitializeOnLoadManager::RegisterClass,
                           nullptr, nullptr, nullptr);
}
