#include "Runtime/Player/Startup/PreloadedManagers.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Startup/RuntimeInitializeOnLoadManager.h"

void InputManager::RegisterClass()
{
    RegisterClassAfterBase<InputManager, GlobalGameManager>("InputManager", false);
}

void GraphicsSettings::RegisterClass()
{
    RegisterClassAfterBase<GraphicsSettings, GlobalGameManager>("GraphicsSettings", false);
}

void RegisterPreloadedManagerClasses()
{
    PlayerSettings::RegisterClassCallbacksForPlayer();
    RegisterClassCallbacks(InputManager::kClassID, InputManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(GraphicsSettings::kClassID, GraphicsSettings::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(RuntimeInitializeOnLoadManager::kClassID, RuntimeInitializeOnLoadManager::RegisterClass,
                           nullptr, nullptr, nullptr);
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerContext().GetManager(kInputManagerSlot));
}
