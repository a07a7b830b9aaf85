#include "Runtime/Assets/SceneLoadServices.h"

#include <memory>
#include <vector>

#include "Runtime/Assets/LoadSceneOperation.h"
#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/UnloadUnusedAssetsOperation.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Serialize/Transfer/IDCollectorFunctor.h"

namespace
{
// No asset-bundle loader exists yet: no bundle holds a scene.
bool FindBundleScene(const std::string&, std::string&)
{
    return false;
}

bool IsExternalStream(const std::string& path)
{
    PersistentManager* manager = GetPersistentManager();
    return manager && manager->IsExternalStream(path);
}

void* QueueSceneLoad(SceneRecord& record, const std::string& path, int loadMode, bool completeNextFrame)
{
    auto* operation = new LoadSceneOperation(record, path, loadMode, completeNextFrame);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void WaitForAllOperations()
{
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

void ReleaseOperation(void* operation)
{
    static_cast<AsyncOperation*>(operation)->Release();
}

// What the object owns, followed through owning references; a hierarchy
// component also owns its children, whose game objects come with them.
void CollectStrongReferencesOf(Object& object, std::set<int>& inOutIDs)
{
    std::vector<int> children;
    const IDCollectorFunctor::Resolver resolve = [&children](SInt32 instanceID) -> std::unique_ptr<TransferTarget> {
        Object* reached = InstanceIDToObject(instanceID);
        if (!reached)
            return nullptr;
        const HierarchyServices& hierarchy = GetHierarchyServices();
        if (reached->IsDerivedFromClassID(kClassID_Transform) && hierarchy.getChildCount && hierarchy.getChild)
        {
            auto& transform = static_cast<Kyvex::Component&>(*reached);
            for (int i = 0; i < hierarchy.getChildCount(transform); ++i)
                children.push_back(hierarchy.getChild(transform, i)->GetInstanceID());
        }
        return std::make_unique<ObjectTransferTarget>(*reached);
    };
    CollectStrongReferences(object.GetInstanceID(), inOutIDs, resolve);
    while (!children.empty())
    {
        const int child = children.back();
        children.pop_back();
        CollectStrongReferences(child, inOutIDs, resolve);
    }
}
}

void InstallSceneLoadServices()
{
    static const bool classesEntered = (RegisterAssetsClasses(), true);
    (void)classesEntered;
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
