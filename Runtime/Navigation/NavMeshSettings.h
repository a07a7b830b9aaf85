#pragma once
// NavMeshSettings (class 196, manager-context slot 24): the per-scene level
// manager naming the scene's baked navigation mesh (m_NavMeshData) and
// handing it to the runtime manager once the scene has loaded. Exactly one
// settings object is current: the meshes of scenes loaded additively are
// merged into it, keyed by the loading scene's handle, and taken out again
// when that scene unloads. Its class hooks create and destroy the
// navigation runtime itself and register the scene-unloaded handler.
//
// Only while exactly one settings object is alive does awake load a mesh:
// the second object that briefly exists while an added scene is merged
// never loads anything itself.
//
// Threading: main thread.
#include <map>

#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class NavMeshSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = 196;

    NavMeshSettings(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    // Whether m_NavMeshData resolves to an object.
    bool HasContent() const override;
    KYVEX_DECLARE_OBJECT_TRANSFERS

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    // Scene unloading's handler: drops the surface the current settings
    // object loaded for that scene, if any.
    static void OnSceneUnloaded(int sceneHandle);

    // Loads other's mesh under the added scene's handle and clears other's
    // reference; the caller then destroys other.
    void MergeLoadedSettings(int sceneHandle, NavMeshSettings& other);

    PPtr<NavMeshData> m_NavMeshData;
    // Scene handle -> surface ID of every mesh this object loaded; its own
    // scene's key is the handle of the scene manager's first record.
    const std::map<int, int>& GetLoadedSurfaces() const { return m_LoadedSurfaces; }
    // Live settings objects (constructed, not yet cleaned up).
    static int GetLiveCount();

private:
    void LoadSceneData(int sceneHandle, NavMeshData& data);

    std::map<int, int> m_LoadedSurfaces;
};

// The settings of slot 24, or null.
NavMeshSettings* GetNavMeshSettings();
