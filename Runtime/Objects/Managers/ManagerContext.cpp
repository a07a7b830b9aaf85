/*
 * Ties the fixed slots to class names and, through the class registry, to class IDs, which the
 * manager loading then reads by slot.
 */
#include "Runtime/Objects/Managers/ManagerContext.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/GameManager.h"

namespace
{
// The slot number is the index, so the order must match ManagerSlot: "TimeManager" stands at index
// 7, which is kTimeManagerSlot.
const char* const kSlotClassNames[ManagerContext::kSlotCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper",
    "MonoManager", "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager",
    "BuildSettings", "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface",
    "NavMeshAreas", "Physics2DSettings", "KyvexAdsSettings", "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager", "KyvexAnalyticsManager", "SceneSettings", "RenderSettings",
    "LightmapSettings", "NavMeshSettings",
};
}

const char* ManagerContext::SlotClassName(int slot)
{
    return kSlotClassNames[slot];
}

void ManagerContext::InitializeClassIDs()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_ClassIDs[slot] = ClassNameToID(kSlotClassNames[slot]);
}

GameManager* GetGameManagerFromContext(int slot)
{
    // The slot is not range-checked, so callers must pass 0 to 24. An empty slot gives null.
    return static_cast<GameManager*>(GetManagerContext().GetManager(slot));
}

bool IsInPlayMode()
{
    return true;
}
