/*
 * Brings the engine up in two stages, without graphics and then with them, starts the first scene,
 * and later takes it all down. Steps owned by higher subsystems are reached through two tables of
 * function pointers; a null entry is skipped, so the same sequence runs with parts absent. Two
 * file-level flags record how far start-up came, and CleanupEngineGraphics does nothing when its
 * flag was never set. Shutdown still uses what start-up made, so objects are destroyed before the
 * message handler, the class registry and the persistent manager go.
 */
#include "Runtime/Player/Startup/PlayerStartup.h"

#include <filesystem>
#include <fstream>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Files/VFS/FileTypes.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/CursorState.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/ManagerLoading.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/ScreenShotStore.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Player/Startup/PlayerAssetServices.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Player/Startup/PreloadedManagers.h"
#include "Runtime/Player/Startup/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Player/Transform/Transform.h"

// These const pointers are visible to other files because the header declares them extern; without
// that include they would be private to this one.
const char* const kMainDataFile = "mainData";
const char* const kFirstSharedAssetsFile = "sharedassets0.assets";
const char* const kEngineVersion = "5.2.1f1 (44735ea161b3)";

namespace
{
// Set after the class init callbacks and cleared after the class and module clean-ups, so init
// callbacks read false and clean-up callbacks still read true.
bool gEngineInitialized = false;
// Guards InitializeEngineGraphics against a second run and CleanupEngineGraphics against a run
// with nothing to release.
bool gGraphicsInitialized = false;

// Takes a pointer to the table's member, not the function itself, so the entry is read at the
// moment of the call.
void CallAssetService(void (*PlayerAssetServices::*entry)())
{
    if (void (*service)() = GetPlayerAssetServices().*entry)
        service();
}

void CallStartupService(void (*PlayerStartupServices::*entry)())
{
    if (void (*service)() = GetPlayerStartupServices().*entry)
        service();
}

// A missing entry counts as no device, so CleanupEngine then leaves out both of its device steps.
bool DeviceExists()
{
    bool (*exists)() = GetPlayerStartupServices().deviceExists;
    return exists && exists();
}

// Tests a single bit, so other hide flags set on the same object do not change the answer.
bool KeptAcrossLoads(const Object& object)
{
    return (object.GetHideFlags() & kHideFlagDontDestroyOnLoad) != 0;
}

// Calls `act` on every loaded object of the class (or derived) that `wanted`
// accepts. Each object is looked up again just before, as acting on one (a
// parent destroyed with its children) may take others with it.
template<class Wanted, class Act>
void ForEachLoadedObjectWhere(int classID, Wanted wanted, Act act)
{
    // The IDs are a snapshot. With IDs 10 and 11, where 11 is a child of 10, destroying 10 takes
    // 11 along; the lookup of 11 then gives null and it is passed over, where a stored pointer
    // would dangle.
    std::vector<int> ids;
    Object::FindInstanceIDsOfType(classID, ids, false);
    for (int instanceID : ids)
    {
        Object* object = FindLoadedObject(instanceID);
        if (object && wanted(*object))
            act(object);
    }
}

// The object must be a game object, as the cast is unchecked; the caller gathers by that class ID.
// One without a transform has no parent to go with, so it counts as a root.
bool IsRootGameObject(const Object& object)
{
    const Kyvex::Component* transform = static_cast<const Kyvex::GameObject&>(object).QueryTransform();
    return !transform || !static_cast<const Transform*>(transform)->GetParent();
}

// Destroys, with the destroy's checks and messages, the game objects `wanted`
// accepts. Roots go first, each taking its hierarchy along: destroying from
// the leaves up would walk a deep hierarchy once per level.
template<class Wanted>
void DestroyGameObjectsWhere(Wanted wanted)
{
    const auto destroy = [](Object* object) { DestroyObjectWithChecks(object); };
    // `wanted` is asked first, so the hierarchy is looked at just for accepted objects.
    ForEachLoadedObjectWhere(kClassID_GameObject, [&](const Object& object) { return wanted(object) && IsRootGameObject(object); },
                             destroy);
    // Catches accepted objects below a root that was refused. If a root is kept across loads and
    // its child is not, the first walk passes both over and this one destroys the child.
    ForEachLoadedObjectWhere(kClassID_GameObject, wanted, destroy);
}

// Deletes, without messages, the objects `wanted` accepts. The caller holds
// the instance-ID map lock.
template<class Wanted>
void DeleteObjectsWhereNoLock(Wanted wanted)
{
    ForEachLoadedObjectWhere(kClassID_Object, wanted, DeleteObjectNoLock);
}

// Derived classes count too, which lets CleanupAllObjects hold back the managers as a group until
// the other objects are gone.
bool IsGameManager(const Object& object)
{
    return object.IsDerivedFromClassID(GameManager::kClassID);
}

// Slots 24 down to 1 are forgotten by the persistent manager and deleted;
// the player settings of slot 0 go with the remaining objects after them.
void DeleteManagersNoLock()
{
    ManagerContext& context = GetManagerContext();
    // Walks downwards and stops before slot 0, so a manager in a higher slot goes before those in
    // lower ones.
    for (int slot = ManagerContext::kSlotCount - 1; slot >= 1; --slot)
    {
        Object* manager = context.GetManager(slot);
        if (!manager)
            continue;
        // Must come before the delete, since it reads the instance ID from the object. The
        // persistent manager may be absent, and then there is nothing to tell.
        if (PersistentManager* persistent = GetPersistentManager())
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
        DeleteObjectNoLock(manager);
        // Clears the slot so that a later GetManager or HasManager does not find the deleted
        // object.
        context.SetManager(slot, nullptr);
    }
}

// Why the global managers could not be taken from the file, for the user:
// the one line that follows the preload's own.
std::string DescribeManagerFileProblem(const std::string& path)
{
    // Call this after the preload has tried the file: the later tests read the load result that
    // attempt left in the persistent manager. The tests run from the plainest cause to the most
    // specific and the first match wins, so an empty file is reported as empty and not as a
    // damaged header.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    std::string reason;
    if (error)
        reason = error.message();
    else if (!std::filesystem::is_regular_file(status))
        reason = "it is not a regular file";
    else if (!std::ifstream(path, std::ios::binary))
        reason = "it cannot be opened for reading";
    else if (GetFileLength(path) == 0)
        reason = "it is empty";
    else if (const SInt32 loadResult = GetPersistentManager()->GetStreamLoadResult(kMainDataFile);
             loadResult == kSerializedFileVersionTooNew)
        reason = "its serialized file version is higher than what this version of Kyvex supports";
    else if (loadResult != kSerializedFileOpened)
        reason = FormatString("its header or type information is damaged or cut short (%llu bytes)",
                              static_cast<unsigned long long>(GetFileLength(path)));
    else
        reason = "a global manager is missing from it, or its stored data is damaged or cut short";
    // Named through the links: the player reaches a --data folder through a
    // temporary bundle, whose path is gone when the user reads the message.
    const std::filesystem::path named = std::filesystem::weakly_canonical(path, error);
    // `error` was reused by weakly_canonical, so here it tells whether the links were resolved; if
    // not, the path is shown as it was passed in.
    return FormatString("The global managers could not be loaded from '%s': %s.",
                        error ? path.c_str() : named.c_str(), reason.c_str());
}
} // namespace

void RegisterAllClasses()
{
    // The whole sequence must finish before InitializeClassRegistry, which InitializeEngine calls
    // next to build the registry from these entries.
    RegisterObjectModelClasses();  // the manager classes included
    RegisterPreloadedManagerClasses();
    RegisterTransformClasses();
    // A module has to be in this callback list before InitializeEngine runs; one added later is
    // not reached by this call.
    GetModuleLifecycleCallbacks().registerClasses.Invoke();
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& contentsPath)
{
    // The length test below measures the absolute form, since a short relative folder can still
    // stand for a long path. The limit itself is refused: a path of kMaxPathLength bytes fails,
    // one byte less passes.
    std::string mainData = AppendPathComponent(dataFolder, kMainDataFile);
    // The engine's file entries hold paths shorter than kMaxPathLength and
    // refuse longer ones, so a data folder deep in the user's folders would
    // read as one without its files.
    if (const std::string absolute = ToAbsoluteFilePath(mainData); absolute.size() >= size_t(kMaxPathLength))
    {
        ConsolePrintf("The data folder's path is too long: %s has %zu bytes, the engine opens files of at most %d; "
                      "quitting player!\n",
                      absolute.c_str(), absolute.size(), kMaxPathLength - 1);
        return false;
    }
    if (!IsFileCreated(mainData))
    {
        ConsolePrintf("No mainData file was found, quitting player!\n");
        return false;
    }
    // The persistent manager has to exist before PlayerSetupResourcePaths, which dereferences it
    // without a test.
    CreatePersistentManager()->SetDataFolder(dataFolder);
    GetFileSystem()->SetCurrentDirectory(dataFolder);
    PlayerSetupResourcePaths(contentsPath);

    if (!InitializeEngine())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // Needs InitializeEngine to have succeeded, as the managers read here are objects of the
    // classes it registered. An empty string means success.
    std::string error = PreloadGlobalManagers(kMainDataFile);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        ConsolePrintf("%s\n", DescribeManagerFileProblem(mainData).c_str());
        return false;
    }
    // Content can play without the built-in resources, but everything that
    // uses them (the error shader included) then draws nothing, and the
    // messages of each look-up do not say why: the missing file is named
    // once, after the managers, whose own problem comes first.
    if (!IsFileCreated(BuiltinResourcesFilePath(contentsPath)))
        ConsolePrintf("The data folder has no 'kyvex default resources' file: the built-in shaders, meshes, font "
                      "and GUI skin are missing, and what uses them draws nothing. Copy the build's "
                      "(build/Data/kyvex default resources) beside mainData.\n");
    // Runs last, so listeners can count on the preloaded managers; it is not reached when one of
    // the steps above fails.
    RunGlobalCallbacks(GlobalCallbacks::kInitializedEngineNoGraphics);
    return true;
}

// Shared by the existence test and the path remap, so both look at the same file. Contents path
// "/game" gives "/game/Data/kyvex default resources".
std::string BuiltinResourcesFilePath(const std::string& contentsPath)
{
    return AppendPathComponent(contentsPath, "Data/kyvex default resources");
}

void PlayerSetupResourcePaths(const std::string& contentsPath)
{
    PersistentManager& manager = *GetPersistentManager();
    manager.SetPathRemap(kDefaultResourcesPath, BuiltinResourcesFilePath(contentsPath));
    // Unlike the first remap, this target is not joined to the contents path and stays relative.
    manager.SetPathRemap("resources/kyvex_builtin_extra", "Resources/kyvex_builtin_extra");
}

bool InitializeEngine()
{
    // Comes first so that the main thread is already on record when the batch-delete worker
    // starts.
    Thread::SetCurrentThreadAsMainThread();
    CallAssetService(&PlayerAssetServices::startBatchDelete);
    // Registration fills in the classes, and the next call builds the registry from them; a class
    // registered after that would miss the build.
    RegisterAllClasses();
    InitializeClassRegistry();
    CreateAsyncReadManager();
    CreateMessageHandler();
    GetManagerContext().InitializeClassIDs();
    CallStartupService(&PlayerStartupServices::createTemporaryRenderTexturePool);
    // Modules initialise before the class init callbacks, and CleanupEngine undoes the two in the
    // opposite order.
    CallModuleInitializeCallbacks(GetModuleLifecycleCallbacks());
    CallStartupService(&PlayerStartupServices::createScreenManager);
    CallClassInitCallbacks();
    gEngineInitialized = true;
    return true;
}

bool InitializeEngineGraphics()
{
    // A repeated call counts as success and does not run the callback list again.
    if (gGraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", kEngineVersion);
    // Has no counterpart in CleanupEngineGraphics: CleanupEngine destroys the scheduler, after the
    // shaders and built-in resources are unloaded.
    CreateJobScheduler();
    // Unlike gGraphicsInitialized, this is never reset, so starting graphics again after
    // CleanupEngineGraphics does not initialise the shader-state runtime a second time.
    static bool shaderStateRuntimeReady = false;
    if (!shaderStateRuntimeReady)
        CallStartupService(&PlayerStartupServices::initializeShaderStateRuntime);
    shaderStateRuntimeReady = true;
    CallClassPostInitCallbacks();
    InitializeMessageForwarders();
    CallStartupService(&PlayerStartupServices::loadBuiltinResources);
    CallStartupService(&PlayerStartupServices::loadErrorShader);
    // The slot is filled when the graphics settings were preloaded from the main data file.
    // Without them there is no list of shaders to prepare or warm up, and both steps are left out.
    if (GetManagerContext().HasManager(kGraphicsSettingsSlot))
    {
        CallStartupService(&PlayerStartupServices::prepareAlwaysIncludedShaders);
        CallStartupService(&PlayerStartupServices::warmUpPreloadedShaders);
    }
    // Set before the callbacks run, so a listener that asks IsEngineGraphicsInitialized gets true.
    gGraphicsInitialized = true;
    RunGlobalCallbacks(GlobalCallbacks::kInitializedEngineGraphics);
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const PlayerStartupServices& services = GetPlayerStartupServices();
    // An absent check yields an empty string, which the test below reads as a supported GPU; text
    // of any kind is the reason for stopping.
    const std::string unsupported = services.checkGPUSupport ? services.checkGPUSupport() : std::string();
    if (!unsupported.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    CallStartupService(&PlayerStartupServices::startHardwareSurvey);
    // Loads the managers that the earlier preload left in the file. It waits for the GPU check, so
    // an unsupported machine stops before this work.
    std::string error = PlayerLoadGlobalManagers(kMainDataFile, -1);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    CallStartupService(&PlayerStartupServices::updateShaderTimeValues);
    return true;
}

void PlayerStartFirstScene()
{
    ObjectAwakeQueue managers(kMemTempAlloc);
    CollectLevelManagers(managers);
    RuntimeInitializeOnLoadManager::ExecuteMethods(GetRuntimeInitializeOnLoadManager(),
                                                   RuntimeInitializeOnLoadManager::kBeforeSceneLoad);
    PlayerLoadFirstLevel();
    // The manager is looked up again instead of being kept from the first call, since script
    // methods and a scene load ran in between. A null result is fine, as ExecuteMethods returns at
    // once.
    RuntimeInitializeOnLoadManager::ExecuteMethods(GetRuntimeInitializeOnLoadManager(),
                                                   RuntimeInitializeOnLoadManager::kAfterSceneLoad);
}

void PlayerLoadFirstLevel()
{
    SceneManager& scenes = GetSceneManager();
    // The scene manager and the clock are reset before the load, so the first level's objects
    // start from fresh scene and time state. The clock is optional here, the scene manager is not.
    scenes.Reset(0);
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(true);
    scenes.LoadScene(kMainDataFile, kFirstSharedAssetsFile, 0, kSceneLoadStartupLevel);
}

bool PlayerCleanup(bool forceQuit)
{
    // Pause, quit notice and quit callbacks come first, while objects, scripting and the device
    // are still there for listeners to use.
    CallStartupService(&PlayerStartupServices::pauseForQuit);
    NotifyApplicationQuit(forceQuit);
    RunGlobalCallbacks(GlobalCallbacks::kPlayerQuit);
    // The preload manager goes before CleanupEngine, so its thread has ended by the time objects
    // are deleted.
    CallAssetService(&PlayerAssetServices::destroyPreloadManager);
    CallStartupService(&PlayerStartupServices::writeUserDefaults);
    // Scripting is shut down after this, because CleanupAllObjects inside it still sends destroy
    // messages to game objects.
    CleanupEngine();
    CallStartupService(&PlayerStartupServices::shutdownScripting);
    CallStartupService(&PlayerStartupServices::shutdownInputLayer);
    // Has to follow CleanupEngine: DeleteManagersNoLock asks the persistent manager to forget each
    // manager it deletes.
    CleanupPersistentManager();
    CallStartupService(&PlayerStartupServices::releaseHardwareSurvey);
    return true;
}

void CleanupEngine()
{
    // Lets the device finish its rendering before the objects that rendering may use are
    // destroyed.
    if (DeviceExists())
        CallStartupService(&PlayerStartupServices::deviceFinishRendering);
    CleanupAllObjects();
    CallClassCleanupCallbacks();
    CallModuleCleanupCallbacks(GetModuleLifecycleCallbacks());
    gEngineInitialized = false;
    // Asks again instead of remembering the first answer, so the release follows the device's
    // state after the clean-up callbacks.
    if (DeviceExists())
        CallStartupService(&PlayerStartupServices::releaseSharedRenderBuffers);
    CallStartupService(&PlayerStartupServices::destroyTemporaryRenderTexturePool);
    CleanupEngineGraphics();
    CallAssetService(&PlayerAssetServices::stopBatchDelete);
    // From here on the tables that object destruction needed are taken apart: the message handler
    // carried its messages, and the class registry answered its class queries.
    DestroyJobScheduler();
    CleanupMessageHandler();
    CleanupClassRegistry();
    ReleaseCursorState();
    CallStartupService(&PlayerStartupServices::destroyScreenManager);
    // Logging ends last, so the steps above can still report.
    CleanupLogging();
}

void CleanupEngineGraphics()
{
    // Covers a shutdown after start-up that stopped before graphics were ready, where there are no
    // shaders or resources to unload.
    if (!gGraphicsInitialized)
        return;
    CallStartupService(&PlayerStartupServices::unloadShaders);
    CallStartupService(&PlayerStartupServices::unloadBuiltinResources);
    gGraphicsInitialized = false;
}

void CleanupAllObjects()
{
    RunGlobalCallbacks(GlobalCallbacks::kBeforeCleanupAllObjects);
    // Scene objects go with their messages, and those kept across loads follow in a second round,
    // so the kept ones are still there while the others are destroyed. Objects stored in files are
    // left for the silent deletes below.
    DestroyGameObjectsWhere([](const Object& object) { return !object.IsPersistent() && !KeptAcrossLoads(object); });
    DestroyGameObjectsWhere([](const Object& object) { return !object.IsPersistent(); });

    // The messages are over, so the lock can be held from here to the end; the NoLock helpers
    // below depend on it, and a return added in between would leave the map locked.
    Object::LockInstanceIDMap();
    if (ITextRendering* text = GetITextRendering())
        text->ReleaseData();
    CallStartupService(&PlayerStartupServices::deleteTemporaryRenderTextures);
    CallStartupService(&PlayerStartupServices::resetShaderPropertySheetPool);
    // Objects other than managers go first, again with the kept ones in the second round, so that
    // managers outlast the objects that may use them.
    DeleteObjectsWhereNoLock([](const Object& object) { return !IsGameManager(object) && !KeptAcrossLoads(object); });
    DeleteObjectsWhereNoLock([](const Object& object) { return !IsGameManager(object); });
    DeleteManagersNoLock();
    // Accepts everything, which picks up the player settings of slot 0 and managers that sat in no
    // slot.
    DeleteObjectsWhereNoLock([](const Object&) { return true; });
    CallStartupService(&PlayerStartupServices::stopDownloadCacheThread);
    WaitForScreenShotStore();
    Object::UnlockInstanceIDMap();
}

void AfterLevelLoaded()
{
    // Listeners run before the collection further down, so managed objects they let go of can be
    // reclaimed in the same run.
    RunGlobalCallbacks(GlobalCallbacks::kAfterLevelLoaded);
    CallStartupService(&PlayerStartupServices::releaseUnusedTemporaryRenderTextures);
    CallStartupService(&PlayerStartupServices::deviceInvalidateState);
    ClearLogMessageOnce();
    CallStartupService(&PlayerStartupServices::collectGarbage);
    CallStartupService(&PlayerStartupServices::updateAllRenderers);
    if (Object* physics = GetManagerContext().GetManager(kPhysicsManagerSlot))
        physics->AwakeAfterLoad(0);
    // Asks for the slot first because GetDelayedCallManager returns a reference and cannot answer
    // that there is none.
    if (GetManagerContext().HasManager(kDelayedCallManagerSlot))
        GetDelayedCallManager().Update(kDelayedCallAfterSceneLoad);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings();
}

std::string GetLoadedLevelName()
{
    return GetSceneManager().GetLoadedLevelName();
}

// Gives 0 while no build settings are loaded, the same answer as for a build without levels.
int GetLevelCount()
{
    BuildSettings* build = GetBuildSettingsPtr();
    return build ? build->GetLevelCount() : 0;
}

void DontDestroyOnLoad(Object& object)
{
    GetSceneManager().DontDestroyOnLoad(object);
}

bool IsEngineInitialized()
{
    return gEngineInitialized;
}

bool IsEngineGraphicsInitialized()
{
    return gGraphicsInitialized;
}

// Earlier contents of the vector are kept, so clear it first for a fresh list. Children are listed
// as well as roots, and IDs are given instead of pointers so that a caller can find out later
// whether an object still exists.
void CollectSceneGameObjectIDs(std::vector<int>& outIDs)
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(kClassID_GameObject, gameObjects, false);
    for (Object* object : gameObjects)
    {
        // The same condition as the first round of CleanupAllObjects; change both together if the
        // meaning of a scene object changes.
        if (!object->IsPersistent() && !KeptAcrossLoads(*object))
            outIDs.push_back(object->GetInstanceID());
    }
}
