#pragma once
// The manager context: 25 fixed slots, one per manager class, through which
// all code reaches the project's managers. Slots 0-20 hold global managers,
// 21-24 level managers. Each slot also knows the class ID registered under
// its class name (-1 when that class is not part of the build).
// Threading: main thread only. The context does not own the managers; a
// destroyed manager clears its own slots.

class Object;
class GameManager;

enum ManagerSlot
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshAreasSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kAdsSettingsSlot = 17,
    kRuntimeInitializeOnLoadManagerSlot = 18,
    kCloudWebServicesManagerSlot = 19,
    kAnalyticsManagerSlot = 20,
    kSceneSettingsSlot = 21,
    kRenderSettingsSlot = 22,
    kLightmapSettingsSlot = 23,
    kNavMeshSettingsSlot = 24,
};

class ManagerContext
{
public:
    enum
    {
        kSlotCount = 25,
        kGlobalSlotCount = 21,  // slots 0-20
    };

    // The class name of each slot.
    static const char* SlotClassName(int slot);

    // Looks every slot's class up by name (-1 when not registered). Run once
    // after class registration, before any manager is loaded.
    void InitializeClassIDs();

    Object* GetManager(int slot) const { return m_Managers[slot]; }
    bool HasManager(int slot) const { return m_Managers[slot] != nullptr; }
    void SetManager(int slot, Object* manager) { m_Managers[slot] = manager; }
    int GetClassID(int slot) const { return m_ClassIDs[slot]; }

private:
    Object* m_Managers[kSlotCount] = {};
    int m_ClassIDs[kSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

namespace ManagerContextStorage
{
// Constant-initialised: every slot is empty before any code runs.
inline constinit ManagerContext gContext;
}

// Inline: the managers are looked up on every frame's hot paths.
inline ManagerContext& GetManagerContext()
{
    return ManagerContextStorage::gContext;
}
GameManager* GetGameManagerFromContext(int slot);

// True from the start and never cleared in the player.
bool IsInPlayMode();
