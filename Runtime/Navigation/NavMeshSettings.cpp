/*
 * Keeps the runtime manager's loaded surfaces in step with the scenes that brought them. Awake and
 * merging both go through LoadSceneData, which records the surface ID under a scene handle in
 * m_LoadedSurfaces; OnSceneUnloaded takes out one entry and CleanupBeforeDestroy the rest. A count
 * of live objects decides whether awake may load. InitializeClass has to create the runtime
 * manager first: without it the loads are skipped.
 */
#include "Runtime/Navigation/NavMeshSettings.h"

#include <set>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Navigation/NavMeshObsolete.h"
#include "Runtime/Navigation/NavMeshRuntimeManager.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Scene/SceneManager.h"

namespace
{
// Raised in the constructor and lowered in CleanupBeforeDestroy, not in a destructor: an object
// that is never cleaned up would keep the count too high and stop later ones from loading in
// awake.
int gLiveNavMeshSettings = 0;

// The key of the settings object's own scene.
int FirstSceneHandle()
{
    const std::vector<SceneRecord*>& scenes = GetSceneManager().GetScenes();
    return scenes.empty() ? 0 : scenes.front()->handle;
}
}  // namespace

NavMeshSettings::NavMeshSettings(MemLabelIdentifier label, int mode) : LevelGameManager(label, mode)
{
    ++gLiveNavMeshSettings;
}

int NavMeshSettings::GetLiveCount() { return gLiveNavMeshSettings; }

void NavMeshSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager();
    if (gLiveNavMeshSettings != 1 || !manager)
        return;
    // A second awake does not load the mesh twice: LoadSceneData finds the scene's key already
    // present and returns.
    NavMeshData* data = m_NavMeshData.Resolve();
    if (!data)
        manager->Cleanup();
    else
        LoadSceneData(FirstSceneHandle(), *data);
}

// At most one surface is held per scene handle. A failed load leaves no entry, so a later call for
// the same scene can try again.
void NavMeshSettings::LoadSceneData(int sceneHandle, NavMeshData& data)
{
    NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager();
    if (!manager || m_LoadedSurfaces.count(sceneHandle))
        return;
    // 0: the load failed and the runtime manager said why.
    if (const int surfaceId = manager->LoadData(data))
        m_LoadedSurfaces[sceneHandle] = surfaceId;
}

void NavMeshSettings::MergeLoadedSettings(int sceneHandle, NavMeshSettings& other)
{
    NavMeshData* data = other.m_NavMeshData.Resolve();
    if (!data)
        return;
    LoadSceneData(sceneHandle, *data);
    // The reference is given up whether or not the load worked. If other has no mesh, the method
    // has already returned and neither object changes.
    other.m_NavMeshData = PPtr<NavMeshData>();
}

void NavMeshSettings::CleanupBeforeDestroy()
{
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
        for (const auto& [scene, surfaceId] : m_LoadedSurfaces)
            manager->UnloadData(surfaceId);
    m_LoadedSurfaces.clear();
    m_NavMeshData = PPtr<NavMeshData>();
    --gLiveNavMeshSettings;
    LevelGameManager::CleanupBeforeDestroy();
}

bool NavMeshSettings::HasContent() const { return m_NavMeshData.Resolve() != nullptr; }

void NavMeshSettings::OnSceneUnloaded(int sceneHandle)
{
    NavMeshSettings* settings = GetNavMeshSettings();
    if (!settings)
        return;
    auto found = settings->m_LoadedSurfaces.find(sceneHandle);
    if (found == settings->m_LoadedSurfaces.end())
        return;
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
        manager->UnloadData(found->second);
    settings->m_LoadedSurfaces.erase(found);
}

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Version 1 data named a mesh of the obsolete type. It is read only to detect it: a set
        // reference is reported, then dropped with this local.
        PPtr<NavMeshObsolete> obsolete;
        transfer.Transfer(obsolete, "m_NavMesh");
        if (!obsolete.IsNull())
            ErrorStringObject("NavMesh asset format has changed. Please rebake the NavMesh data.", GetInstanceID());
    }
    // The unused-asset walk must see every mesh the runtime uses, those of
    // additive scenes whose own settings are gone included.
    const NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager();
    // The extra references are temporaries offered only under this flag, so other transfers do not
    // see them.
    if ((transfer.GetFlags() & kReferenceWalkForUnusedAssets) && manager)
    {
        std::set<int> loaded;
        manager->CollectLoadedData(loaded);
        for (int instanceID : loaded)
        {
            PPtr<Object> reference = PPtr<Object>::FromInstanceID(instanceID);
            transfer.Transfer(reference, "");
        }
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(NavMeshSettings)

void NavMeshSettings::RegisterClass()
{
    RegisterClassAfterBase<NavMeshSettings, LevelGameManager>("NavMeshSettings", false);
}

void NavMeshSettings::InitializeClass()
{
    InitializeNavMeshRuntimeManager();
    GlobalCallbacks::Get().sceneDropped.Register(OnSceneUnloaded);
}

void NavMeshSettings::CleanupClass()
{
    // Reverse order of InitializeClass: the handler goes before the manager it uses.
    GlobalCallbacks::Get().sceneDropped.Unregister(OnSceneUnloaded);
    CleanupNavMeshRuntimeManager();
}

NavMeshSettings* GetNavMeshSettings()
{
    return static_cast<NavMeshSettings*>(GetManagerContext().GetManager(kNavMeshSettingsSlot));
}
