#pragma once
// The scene manager: one record per requested scene, the resolution of a
// scene name or build index to its data files ("mainData" or "level%d" and
// "sharedassets%d.assets"), the start of scene loads as preload operations,
// the level loaded last, and the objects marked to survive the next load.
// The reading and integration of a scene is the preload operation's work;
// it reports back through SetIntegratingScene, DidReplaceLoadedScene and
// FinishIntegratingScene. A record lives from the queueing of its load until
// a later replacing load releases it; the load's operation refers to it.
//
// Threading: main thread only. The manager owns its records.

#include <set>
#include <string>
#include <vector>


class Object;

struct SceneRecord
{
    int handle;                    // from the manager's counter, starting at 100
    std::string path;              // the scene's data file
    std::string sharedAssetsPath;  // its shared-assets file
    int buildIndex;                // -1 for a scene from an asset bundle
    bool loaded;                   // set once its objects are integrated
    std::vector<int> roots;        // instance IDs of the root Transforms its load woke
};

enum SceneLoadMode
{
    kSceneLoadReplace = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadStartupLevel = 2,
    // An added scene loaded in the background: the scene-loaded callbacks
    // treat it like kSceneLoadAdditive.
    kSceneLoadAdditiveAsync = 5,
};

// What the asset and preload subsystems offer the scene manager. Entries
// left null: no asset bundles, no preload thread (nothing is queued).
struct SceneLoadServices
{
    // The path of a scene inside a loaded asset bundle; false when none holds it.
    bool (*findBundleScene)(const std::string& name, std::string& outPath) = nullptr;
    // Whether the path is a file that a loaded bundle provides.
    bool (*isExternalStream)(const std::string& path) = nullptr;
    // Queues the scene-load operation (taking its reference) and answers it.
    void* (*queueSceneLoad)(SceneRecord& record, const std::string& path, int loadMode, bool completeNextFrame) = nullptr;
    // Queues the unused-asset collection that follows a replacing load.
    void (*queueUnloadUnusedAssets)() = nullptr;
    // Waits until the preload manager has completed every queued operation.
    void (*waitForAllOperations)() = nullptr;
    void (*releaseOperation)(void* operation) = nullptr;
    // Adds the object and what it reaches through strong references; an
    // object already in the set is not walked again.
    void (*collectStrongReferences)(Object& object, std::set<int>& inOutIDs) = nullptr;
};
void SetSceneLoadServices(const SceneLoadServices& services);

class SceneManager
{
public:
    SceneManager() = default;
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Index -1 looks the scene up by name (loaded asset bundles first, then
    // the build settings). Logs the error and answers false when it is in neither.
    bool ResolveSceneToLoad(const std::string& name, int buildIndex, std::string& outPath,
                            std::string& outSharedAssetsPath, int& outBuildIndex);
    // Creates the record and queues its load (and, when replacing, the
    // unused-asset collection after it); the operation or null.
    void* LoadSceneAsync(const std::string& path, const std::string& sharedAssetsPath, int buildIndex, int loadMode,
                         bool completeNextFrame, SceneRecord** outRecord = nullptr);
    // Loads and waits for the preload manager to finish.
    SceneRecord* LoadScene(const std::string& path, const std::string& sharedAssetsPath, int buildIndex, int loadMode);
    // The script request: resolves, then loads additively or replacing;
    // null when the scene cannot be resolved (nothing is queued).
    void* LoadLevelAsync(const std::string& name, int buildIndex, bool additive, bool completeNextFrame);

    SceneRecord* FindSceneByHandle(int handle) const;
    const std::vector<SceneRecord*>& GetScenes() const { return m_Scenes; }

    void SetIntegratingScene(SceneRecord* record) { m_IntegratingScene = record; }
    SceneRecord* GetIntegratingScene() const { return m_IntegratingScene; }
    void FinishIntegratingScene();
    // The level bookkeeping of a replacing load that integrates.
    void DidReplaceLoadedScene(const SceneRecord& record);

    void DontDestroyOnLoad(Object& object);
    // The surviving objects and what they reach; forgets roots that are gone.
    void CollectKeepAliveObjects(std::set<int>& outIDs);
    const std::vector<int>& GetKeepAliveRoots() const { return m_KeepAliveRoots; }

    // A loaded record's unload tells the engine's scene-dropped callbacks
    // (GlobalCallbacks::sceneDropped) its handle; always true.
    bool UnloadScene(SceneRecord& record);
    // Drops every loaded record; records still loading stay in order.
    void ReleaseLoadedScenes();

    int GetLoadedLevel() const { return m_LoadedLevel; }
    std::string GetLoadedLevelName() const;
    // Before the start-up level.
    void Reset(int loadedLevel);

private:
    std::vector<SceneRecord*> m_Scenes;  // in creation order
    int m_NextHandle = 100;
    SceneRecord* m_IntegratingScene = nullptr;
    std::vector<int> m_KeepAliveRoots;   // instance IDs, possibly repeated
    int m_LoadedLevel = 0;
    bool m_LoadedFromBundle = false;
    std::string m_LoadedLevelName;
    std::string m_PendingBundleSceneName;
};

SceneManager& GetSceneManager();
