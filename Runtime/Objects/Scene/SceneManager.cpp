/*
 * Turns a scene name or build index into data-file paths, queues the load and keeps the
 * bookkeeping around it. A request flows from LoadLevelAsync through ResolveSceneToLoad to
 * LoadSceneAsync, which creates the record that the queued operation fills in. As a replacing load
 * integrates, DidReplaceLoadedScene notes the level and FinishIntegratingScene marks the record
 * loaded, which makes it eligible for ReleaseLoadedScenes. Asset bundles and preloading are
 * reached through function pointers in gServices, tested for null before each use.
 */
#include "Runtime/Objects/Scene/SceneManager.h"

#include <algorithm>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectLog.h"

namespace
{
SceneLoadServices gServices;
SceneManager* gSceneManager = nullptr;

void CreateSceneManager(void*)
{
    gSceneManager = new SceneManager();
}

void DestroySceneManager(void*)
{
    delete gSceneManager;
    gSceneManager = nullptr;
}

// The variable exists for its initialiser, which registers the create and destroy pair during
// static initialisation.
int sRegistered = RegisterInitAndCleanupStatic(0, CreateSceneManager, DestroySceneManager, 0, nullptr);
}

void SetSceneLoadServices(const SceneLoadServices& services)
{
    gServices = services;
}

// Valid only between CreateSceneManager and DestroySceneManager, since the pointer is dereferenced
// without a test.
SceneManager& GetSceneManager()
{
    return *gSceneManager;
}

// Deletes loading and loaded records alike, without invoking sceneDropped.
SceneManager::~SceneManager()
{
    for (SceneRecord* record : m_Scenes)
        delete record;
}

bool SceneManager::ResolveSceneToLoad(const std::string& name, int buildIndex, std::string& outPath,
                                      std::string& outSharedAssetsPath, int& outBuildIndex)
{
    outPath.clear();
    outSharedAssetsPath.clear();
    outBuildIndex = -1;
    BuildSettings* build = GetBuildSettingsPtr();
    int index = buildIndex;
    // Only -1 consults the name; with another index the name serves just the error message.
    if (index == -1)
    {
        std::string bundlePath;
        if (gServices.findBundleScene && gServices.findBundleScene(name, bundlePath) && gServices.isExternalStream &&
            gServices.isExternalStream(bundlePath))
        {
            outPath = bundlePath;
            outSharedAssetsPath = bundlePath + ".sharedAssets";
            // The record has no field for the scene's name, so it waits here until
            // DidReplaceLoadedScene takes it. outBuildIndex stays -1, which is how that method
            // recognises a bundle scene.
            m_PendingBundleSceneName = name;
            return true;
        }
        index = build ? build->GetSceneIndexByName(name) : -1;
    }
    std::string path = build ? build->GetLevelPathName(index) : std::string();
    // An empty path is the single sign of failure; it also covers absent build settings.
    if (path.empty())
    {
        ObjectLogError(ObjectFormat("Scene '%s' (%d) couldn't be loaded because it has not been added to the build "
                                    "settings or the asset bundle has not been loaded.\nTo add a scene to the build "
                                    "settings use the menu File->Build Settings...",
                                    name.c_str(), index));
        return false;
    }
    outPath = path;
    // Index 3 gives "sharedassets3.assets".
    outSharedAssetsPath = ObjectFormat("sharedassets%d.assets", index);
    outBuildIndex = index;
    return true;
}

void* SceneManager::LoadSceneAsync(const std::string& path, const std::string& sharedAssetsPath, int buildIndex,
                                   int loadMode, bool completeNextFrame, SceneRecord** outRecord)
{
    SceneRecord* record = new SceneRecord{m_NextHandle++, path, sharedAssetsPath, buildIndex, false, {}};
    // The manager owns the record before the operation receives a reference to it, and outRecord
    // is filled even when no operation is queued.
    m_Scenes.push_back(record);
    if (outRecord)
        *outRecord = record;
    void* operation = gServices.queueSceneLoad ? gServices.queueSceneLoad(*record, path, loadMode, completeNextFrame)
                                               : nullptr;
    // Queued after the load. The start-up and additive modes skip it.
    if (loadMode == kSceneLoadReplace && gServices.queueUnloadUnusedAssets)
        gServices.queueUnloadUnusedAssets();
    return operation;
}

// The wait covers every queued operation, not just this one. The operation is not handed to the
// caller, so its reference is released here, while the returned record still belongs to the
// manager.
SceneRecord* SceneManager::LoadScene(const std::string& path, const std::string& sharedAssetsPath, int buildIndex,
                                     int loadMode)
{
    SceneRecord* record = nullptr;
    void* operation = LoadSceneAsync(path, sharedAssetsPath, buildIndex, loadMode, true, &record);
    if (gServices.waitForAllOperations)
        gServices.waitForAllOperations();
    if (operation && gServices.releaseOperation)
        gServices.releaseOperation(operation);
    return record;
}

void* SceneManager::LoadLevelAsync(const std::string& name, int buildIndex, bool additive, bool completeNextFrame)
{
    std::string path, sharedAssetsPath;
    int resolvedIndex = -1;
    if (!ResolveSceneToLoad(name, buildIndex, path, sharedAssetsPath, resolvedIndex))
        return nullptr;
    return LoadSceneAsync(path, sharedAssetsPath, resolvedIndex, additive ? kSceneLoadAdditive : kSceneLoadReplace,
                          completeNextFrame);
}

SceneRecord* SceneManager::FindSceneByHandle(int handle) const
{
    for (SceneRecord* record : m_Scenes)
    {
        if (record->handle == handle)
            return record;
    }
    return nullptr;
}

void SceneManager::FinishIntegratingScene()
{
    if (m_IntegratingScene)
        m_IntegratingScene->loaded = true;
    m_IntegratingScene = nullptr;
}

// Stores -1 as the level for a bundle scene, which sends GetLoadedLevelName to the name saved here
// instead of the build settings.
void SceneManager::DidReplaceLoadedScene(const SceneRecord& record)
{
    m_LoadedLevel = record.buildIndex;
    if (record.buildIndex < 0)
    {
        m_LoadedFromBundle = true;
        m_LoadedLevelName = m_PendingBundleSceneName;
        m_PendingBundleSceneName.clear();
    }
    else
    {
        m_LoadedFromBundle = false;
    }
}

// Keeps the instance ID and not a pointer, so an object destroyed later is noticed when its lookup
// gives null.
void SceneManager::DontDestroyOnLoad(Object& object)
{
    m_KeepAliveRoots.push_back(object.GetInstanceID());
}

void SceneManager::CollectKeepAliveObjects(std::set<int>& outIDs)
{
    outIDs.clear();
    for (size_t i = 0; i < m_KeepAliveRoots.size();)
    {
        Object* object = InstanceIDToObject(m_KeepAliveRoots[i]);
        if (!object)
        {
            // The last root fills the gap and i stays put, so the moved root is checked next: with
            // 10 gone, {10, 20, 30} becomes {30, 20} and 30 is looked up at index 0. Order is not
            // kept.
            m_KeepAliveRoots[i] = m_KeepAliveRoots.back();
            m_KeepAliveRoots.pop_back();
            continue;
        }
        if (gServices.collectStrongReferences)
            gServices.collectStrongReferences(*object, outIDs);
        else
            outIDs.insert(object->GetInstanceID());
        ++i;
    }
}

bool SceneManager::UnloadScene(SceneRecord& record)
{
    if (!record.loaded)
        return true;
    GlobalCallbacks::Get().sceneDropped.Invoke(record.handle);
    return true;
}

// Records still loading must survive because their operations refer to them. With 100 loaded and
// 101 loading, 101 alone remains.
void SceneManager::ReleaseLoadedScenes()
{
    std::vector<SceneRecord*> stillLoading;
    for (SceneRecord* record : m_Scenes)
    {
        if (!record->loaded)
        {
            stillLoading.push_back(record);
            continue;
        }
        UnloadScene(*record);
        delete record;
    }
    m_Scenes.swap(stillLoading);
}

std::string SceneManager::GetLoadedLevelName() const
{
    if (m_LoadedLevel >= 0)
    {
        BuildSettings* build = GetBuildSettingsPtr();
        return build ? build->GetSceneName(m_LoadedLevel) : std::string();
    }
    return m_LoadedFromBundle ? m_LoadedLevelName : std::string();
}

// Leaves the records and the handle counter alone, so handles continue from where they were.
void SceneManager::Reset(int loadedLevel)
{
    m_KeepAliveRoots.clear();
    m_LoadedLevel = loadedLevel;
    m_LoadedFromBundle = false;
    m_LoadedLevelName.clear();
    m_PendingBundleSceneName.clear();
}
