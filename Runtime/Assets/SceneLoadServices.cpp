/*
 * Fills a table of functions through which the scene manager starts loads, waits for them and lets
 * go of them without knowing the loading classes. A load travels as an opaque pointer:
 * QueueSceneLoad makes the operation and hands it to the preload manager, and ReleaseOperation
 * later turns the pointer back into an operation. The other functions find scene files in bundles
 * and collect what an object owns.
 */
#include "Runtime/Assets/SceneLoadServices.h"

#include <memory>
#include <vector>

#include "Runtime/Assets/LoadSceneOperation.h"
#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneBundleHooks.h"
#include "Runtime/Assets/UnloadUnusedAssetsOperation.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Serialize/Transfer/IDCollectorFunctor.h"

namespace
{
// The scene file of a level that a loaded asset bundle carries.
bool FindBundleScene(const std::string& name, std::string& outPath)
{
    const SceneBundleHooks& hooks = GetSceneBundleHooks();
    // An unset hook and an empty path both mean that no bundle holds the level. outPath is
    // overwritten either way, so it is empty whenever the result is false.
    outPath = hooks.getLevelPath ? hooks.getLevelPath(name) : std::string();
    return !outPath.empty();
}

bool IsExternalStream(const std::string& path)
{
    PersistentManager* manager = GetPersistentManager();
    // Without a persistent manager no path counts as external.
    return manager && manager->IsExternalStream(path);
}

void* QueueSceneLoad(SceneRecord& record, const std::string& path, int loadMode, bool completeNextFrame)
{
    auto* operation = new LoadSceneOperation(record, path, loadMode, completeNextFrame);
    GetPreloadManager().Enqueue(operation);
    return operation;
}

void WaitForAllOperations()
{
    GetPreloadManager().WaitForAllOperations();
}

void ReleaseOperation(void* operation)
{
    // The void pointer carries no type, so it must be one that a queue function of this table
    // handed out.
    static_cast<AsyncOperation*>(operation)->Release();
}

// What the object owns, followed through owning references (a hierarchy
// component's children are owning references, so a kept root keeps its
// whole subtree).
void CollectStrongReferencesOf(Object& object, std::set<int>& inOutIDs)
{
    // An ID that leads to no object gives a null target, so there is nothing to follow from it.
    const IDCollectorFunctor::Resolver resolve = [](SInt32 instanceID) -> std::unique_ptr<TransferTarget> {
        Object* reached = InstanceIDToObject(instanceID);
        if (!reached)
            return nullptr;
        return std::make_unique<ObjectTransferTarget>(*reached);
    };
    // The caller's own set is passed on, so calls for several objects can gather into one set.
    CollectStrongReferences(object.GetInstanceID(), inOutIDs, resolve);
}
}

void InstallSceneLoadServices()
{
    RegisterAssetsClasses();
    SceneLoadServices services;
    services.findBundleScene = FindBundleScene;
    services.isExternalStream = IsExternalStream;
    services.queueSceneLoad = QueueSceneLoad;
    services.queueUnloadUnusedAssets = QueueUnloadUnusedAssetsOperation;
    services.waitForAllOperations = WaitForAllOperations;
    services.releaseOperation = ReleaseOperation;
    services.collectStrongReferences = CollectStrongReferencesOf;
    SetSceneLoadServices(services);
}
