/*
 * Reads a scene on the loading thread and switches the player over to it on the main thread.
 * Perform first collects the IDs to load, then reads the shared assets and after them the scene's
 * own objects. What it reads splits into two queues: assets go to m_IntegrationQueue and are
 * integrated in time slices, the other scene objects go to m_AwakeQueue and stay untouched until
 * IntegrateMainThread registers and wakes them. m_SceneFileRead carries the result across the
 * threads and decides whether activation changes the loaded scene at all.
 */
#include "Runtime/Assets/LoadSceneOperation.h"

#include <set>

#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Assets/SceneBundleHooks.h"
#include "Runtime/Assets/SceneHostHooks.h"
#include "Runtime/Assets/UnloadCurrentScene.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/ManagerLoading.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
// Assets integrated after the whole scene is read, also not woken at activation.
// A material's integration looks up its shader, so the shaders are integrated
// with the materials: a shader left for activation is in neither the pending
// table nor the instance-ID map then, and the look-up would read a second copy.
const int kIntegratedAfterReadClasses[] = {kClassID_Material, kClassID_Shader, kClassID_Sprite};
// ActivateObjects copies this bucket into the scene record's roots, so the number has to follow
// the bucket numbering of ObjectAwakeQueue.
const int kRootTransformBucket = 6;

template<size_t N>
bool DerivesFromAny(int classID, const int (&classes)[N])
{
    for (int base : classes)
    {
        if (IsDerivedFrom(classID, base))
            return true;
    }
    return false;
}

// Chooses the route of a scene object: true leaves it to the integration queue, false sends it to
// the awake queue.
bool IsIntegratedAsset(int classID)
{
    return IsIntegratedWhenRead(classID) || DerivesFromAny(classID, kIntegratedAfterReadClasses);
}

bool IsSkippedBySceneLoad(int classID, int loadMode)
{
    if (IsDerivedFrom(classID, GlobalGameManager::kClassID))
        return true;
    // The two exceptions are compared by exact class ID, so a class derived from either of them
    // would still be skipped by an additive load.
    return loadMode == kSceneLoadAdditive && IsDerivedFrom(classID, LevelGameManager::kClassID) &&
           classID != kClassID_LightmapSettings && classID != kClassID_NavMeshSettings;
}

// Marks the objects that survive a replacing load; answers those marked here.
std::vector<int> MarkKeepAliveObjects()
{
    std::set<int> keepAlive;
    GetSceneManager().CollectKeepAliveObjects(keepAlive);
    std::vector<int> marked;
    for (int instanceID : keepAlive)
    {
        Object* object = FindLoadedObject(instanceID);
        // Objects that already carry the flag stay off the returned list. ClearKeepAliveMarks
        // would otherwise strip a flag that was set before this load and has to outlast it.
        if (!object || (object->GetHideFlags() & kHideFlagDontDestroyOnLoad))
            continue;
        // Each object is marked on its own, not through its game object.
        object->Object::SetHideFlags(object->GetHideFlags() | kHideFlagDontDestroyOnLoad);
        marked.push_back(instanceID);
    }
    return marked;
}

void ClearKeepAliveMarks(const std::vector<int>& marked)
{
    for (int instanceID : marked)
    {
        // The object is looked up again because the unload between marking and clearing may have
        // destroyed it.
        if (Object* object = FindLoadedObject(instanceID))
            object->Object::SetHideFlags(object->GetHideFlags() & ~unsigned(kHideFlagDontDestroyOnLoad));
    }
}

void SendLevelWasLoaded(int buildIndex)
{
    std::vector<int> ids;
    Object::FindInstanceIDsOfType(kClassID_GameObject, ids, true);
    for (int instanceID : ids)
    {
        // A receiver may destroy other game objects: each is looked up again.
        auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(instanceID));
        if (!gameObject || !gameObject->IsActive())
            continue;
        MessageData data = MessageData::Int(buildIndex);
        gameObject->SendMessage(kOnLevelWasLoaded, data);
    }
}
}

// The paths are copied, so Perform works on the operation's own strings and does not touch the
// scene record from the loading thread.
LoadSceneOperation::LoadSceneOperation(SceneRecord& record, const std::string& scenePath, int loadMode,
                                       bool mustCompleteNextFrame)
    : m_Record(record),
      m_ScenePath(scenePath),
      m_SharedAssetsPath(record.sharedAssetsPath),
      m_LoadMode(loadMode),
      m_AwakeQueue(kMemSerialization),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
}

// Loading thread.

void LoadSceneOperation::Perform()
{
    // An open error is reported but does not end Perform. It also silences the missing-file
    // message further down, so one failure is not reported twice.
    const std::string error = GetPersistentManager()->GetStreamLoadError(m_ScenePath);
    if (!error.empty())
        ErrorString(error);
    ReadPreloadList();

    std::vector<SInt64> localIDs;
    std::vector<size_t> awakePositions;
    ListSceneObjects(localIDs, awakePositions);

    LoadProgress progress;
    // Both lists have to be complete by now because their sizes form the progress total: 40 scene
    // objects and 10 preload entries give 50.
    InitProgress(progress, localIDs.size() + m_PreloadInstanceIDs.size());
    LoadSharedAssets(progress);
    LoadSceneObjects(localIDs, awakePositions, progress);
    // A file that does not exist has no open error of its own, yet nothing
    // of the scene can load: it is named as missing.
    if (!m_SceneFileRead && error.empty())
        ErrorString(FormatString("The scene file '%s' is not in the data folder, so the scene does not load "
                                 "(the loaded scene stays).",
                                 m_ScenePath.c_str()));
    // The last tenth is left for activation; IntegrateMainThread sets 1.0.
    SetProgress(0.9f);
}

void LoadSceneOperation::ReadPreloadList()
{
    if (m_SharedAssetsPath.empty())
        return;
    PersistentManager& manager = *GetPersistentManager();
    manager.Lock();
    SInt32 instanceID = manager.GetInstanceIDFromPath(m_SharedAssetsPath, 1);
    // The list may be in memory already. Only when it is not is it read here, and then it is still
    // pending, so it is fetched from the pending objects and not through the normal look-up.
    Object* object = InstanceIDToObjectThreadSafe(instanceID, kInstanceIDThreadSafeLookup);
    if (!object)
    {
        manager.LoadObjectsThreaded(&instanceID, 1, nullptr);
        object = manager.GetCompletedPendingObject(instanceID);
    }
    std::vector<std::string> dependencies;
    // The class is checked before the cast. If the object is absent or of another class, both
    // lists stay empty and the load goes on without preloads.
    if (object && object->IsDerivedFromClassID(PreloadData::kClassID))
    {
        const auto& preload = *static_cast<PreloadData*>(object);
        for (const PPtr<Object>& asset : preload.GetAssets())
            m_PreloadInstanceIDs.push_back(asset.GetInstanceID());
        // The names are copied while the lock is held, since the object's contents are not read
        // after Unlock.
        dependencies = preload.GetDependencies();
    }
    manager.Unlock();
    // Scripts first, then through the bundles the scene depends on.
    if (object && GetSceneBundleHooks().orderPreloadSet)
        GetSceneBundleHooks().orderPreloadSet(m_PreloadInstanceIDs, dependencies, false);
}

void LoadSceneOperation::ListSceneObjects(std::vector<SInt64>& localIDs, std::vector<size_t>& awakePositions)
{
    std::vector<SInt64> allLocalIDs;
    std::vector<SInt32> classIDs;
    GetPersistentManager()->GetAllFileIDsAndClassIDs(m_ScenePath, allLocalIDs, classIDs);
    for (size_t i = 0; i < allLocalIDs.size(); ++i)
    {
        if (IsSkippedBySceneLoad(classIDs[i], m_LoadMode))
            continue;
        // The position is an index into the filtered list, taken just before the push. For a file
        // holding a transform, a texture, a global manager and a game object, localIDs gets three
        // entries and awakePositions gets 0 and 2.
        if (!IsIntegratedAsset(classIDs[i]))
            awakePositions.push_back(localIDs.size());
        localIDs.push_back(allLocalIDs[i]);
    }
}

void LoadSceneOperation::LoadSharedAssets(LoadProgress& progress)
{
    PersistentManager& manager = *GetPersistentManager();
    manager.Lock();
    manager.LoadObjectsThreaded(m_PreloadInstanceIDs.data(), int(m_PreloadInstanceIDs.size()), &progress);
    if (!m_SharedAssetsPath.empty())
    {
        std::vector<SInt64> localIDs;
        std::vector<SInt32> instanceIDs;
        // The empty list and the count of -1 ask for the whole file. The scene file instead passes
        // its filtered list, and true for fresh instance IDs.
        manager.LoadFileCompletelyThreaded(m_SharedAssetsPath, localIDs, instanceIDs, -1, false, &progress);
    }
    // Pushing before the scene file is read lets the main thread integrate these assets while the
    // loading thread goes on.
    manager.PushPendingInstanceIDs(m_IntegrationQueue);
    manager.Unlock();
}

void LoadSceneOperation::LoadSceneObjects(std::vector<SInt64>& localIDs, const std::vector<size_t>& awakePositions,
                                          LoadProgress& progress)
{
    PersistentManager& manager = *GetPersistentManager();
    manager.Lock();
    std::vector<SInt32> instanceIDs;
    // A result of 0 counts as success; anything else keeps IntegrateMainThread from touching the
    // loaded scene.
    m_SceneFileRead =
        manager.LoadFileCompletelyThreaded(m_ScenePath, localIDs, instanceIDs, int(localIDs.size()), true, &progress) == 0;
    std::vector<SInt32> awakeIDs;
    for (size_t position : awakePositions)
    {
        // A failed read may return fewer instance IDs than were asked for; positions beyond the
        // end are dropped.
        if (position < instanceIDs.size())
            awakeIDs.push_back(instanceIDs[position]);
    }
    // The extraction has to come before the push. Objects still pending at the push would enter
    // the integration queue and be integrated ahead of activation.
    manager.ExtractPendingObjects(awakeIDs.data(), int(awakeIDs.size()), m_AwakeQueue);
    manager.PushPendingInstanceIDs(m_IntegrationQueue);
    CloseUnlessExternal(m_ScenePath);
    CloseUnlessExternal(m_SharedAssetsPath);
    manager.Unlock();
}

// Skips the empty path of a scene without shared assets and leaves open the streams that the
// manager reports as external.
void LoadSceneOperation::CloseUnlessExternal(const std::string& path)
{
    PersistentManager& manager = *GetPersistentManager();
    if (!path.empty() && !manager.IsExternalStream(path))
        manager.UnloadStream(path, true);
}

// Main thread.

bool LoadSceneOperation::IntegrateTimeSliced(int budgetMs)
{
    if (!LoadOperation::IntegrateTimeSliced(budgetMs))
        return false;
    // Activation waits one further step after everything is integrated.
    if (m_ActivationDelayed || GetStatus() != kPerformed)
        return true;
    // The first step that finds the queue empty after Perform sets the flag and answers false; the
    // next one answers true. Before Perform has ended the answer may be true as well, but the
    // preload manager checks the status itself.
    m_ActivationDelayed = true;
    return false;
}

void LoadSceneOperation::IntegrateMainThread()
{
    SceneManager& scenes = GetSceneManager();
    // This and FinishIntegratingScene enclose the failed case too, so a scene that could not be
    // read still ends the integrating state, clears its queue and reports full progress.
    scenes.SetIntegratingScene(&m_Record);
    LoadOperation::IntegrateMainThread();
    if (m_SceneFileRead)
    {
        switch (m_LoadMode)
        {
        case kSceneLoadReplace:
        {
            if (GetSceneHostHooks().hideOnScreenKeyboard)
                GetSceneHostHooks().hideOnScreenKeyboard();
            // The marks have to be set before the unload that honours them and cleared straight
            // after it, or these objects would also survive the next replacing load.
            const std::vector<int> marked = MarkKeepAliveObjects();
            UnloadCurrentScene();
            ClearKeepAliveMarks(marked);
            scenes.DidReplaceLoadedScene(m_Record);
            if (TimeManager* time = GetTimeManagerPtr())
                time->DidLoadLevel();
            // The old scene is gone by now, so the new level managers take context slots that the
            // unload has finished with.
            ActivateObjects(true);
            AfterLevelLoaded();
            SendLevelWasLoaded(m_Record.buildIndex);
            RunGlobalCallbacks(GlobalCallbacks::kAfterSceneActivated);
            break;
        }
        case kSceneLoadAdditive:
            // Nothing was unloaded, so the level managers in the context keep their slots and no
            // after-load steps run.
            ActivateObjects(false);
            break;
        case kSceneLoadStartupLevel:
            // Only the level managers are replaced here: no scene is unloaded and no level-loaded
            // message is sent.
            DestroyLevelManagers();
            ActivateObjects(true);
            AfterLevelLoaded();
            break;
        }
    }
    m_AwakeQueue.Clear();
    scenes.FinishIntegratingScene();
    SetProgress(1.0f);
}

void LoadSceneOperation::ActivateObjects(bool collectManagers)
{
    // All objects are registered before the first one wakes, so an early Awake can already find
    // objects that wake later.
    m_AwakeQueue.RegisterObjects();
    if (collectManagers)
        CollectLevelManagers(m_AwakeQueue);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeSceneAwake.Invoke(m_Record.handle, &m_AwakeQueue, m_LoadMode);
    m_AwakeQueue.AwakeAllLoaded();
    callbacks.afterSceneAwake.Invoke(m_Record.handle, &m_AwakeQueue, m_LoadMode);
    // The roots are added after the waking, so the callbacks and Awake calls above run before this
    // queue's roots are in the record.
    for (const ObjectAwakeQueue::Item& item : m_AwakeQueue.GetBucket(kRootTransformBucket))
        m_Record.roots.push_back(item.instanceID);
}
