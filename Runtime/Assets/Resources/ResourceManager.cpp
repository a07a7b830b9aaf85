/*
 * Maps lower-case paths to assets and records which objects an asset needs, in a vector searched
 * by instance ID. Transfer reads both tables and sorts the vector, since the binary searches in
 * SetDependencies and PreloadDependenciesPass rely on that order. PreloadDependencies walks the
 * recorded dependencies twice, loading only scripts the first time and the whole set the second.
 */
#include "Runtime/Assets/Resources/ResourceManager.h"

#include <algorithm>

#include "Runtime/Foundation/Strings/AsciiCase.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Object.h"

namespace
{
bool ByInstanceID(const ResourceManager::Dependency& entry, int instanceID)
{
    return entry.object.GetInstanceID() < instanceID;
}

// The class of an object, from memory or else from its file without loading it.
int ClassIDOf(int instanceID)
{
    if (Object* loaded = FindLoadedObject(instanceID))
        return loaded->GetClassID();
    // Without a persistent manager the class is undefined, so the script pass does not load the
    // object and leaves it to the second pass.
    PersistentManager* persistent = GetPersistentManager();
    return persistent ? persistent->GetSerializedClassID(instanceID) : kClassID_Undefined;
}
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if (transfer.IsReading())
        SortDependentAssets();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ResourceManager)

void ResourceManager::RegisterClass()
{
    RegisterClassAfterBase<ResourceManager, GlobalGameManager>("ResourceManager", false);
}

void RegisterResourceClasses()
{
    // The registration runs inside the initialiser of a local static, so later calls skip it.
    static const bool entered = (RegisterClassCallbacks(ResourceManager::kClassID, ResourceManager::RegisterClass,
                                                        nullptr, nullptr, nullptr),
                                 true);
    (void)entered;
}

void ResourceManager::SortDependentAssets()
{
    // Stable, so if two entries share an ID the first stored stays first and is the one
    // lower_bound finds.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), [](const Dependency& a, const Dependency& b) {
        return a.object.GetInstanceID() < b.object.GetInstanceID();
    });
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLower(path));
}

void ResourceManager::AddResource(const std::string& path, PPtr<Object> object)
{
    // Adds without replacing: "UI/Box" and "ui/box" both land under "ui/box", in the order added.
    m_Container.emplace(ToLower(path), object);
}

void ResourceManager::SetDependencies(PPtr<Object> object, const std::vector<PPtr<Object>>& dependencies)
{
    auto at = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), object.GetInstanceID(), ByInstanceID);
    // A new asset goes in at the position found, such as 6 between 4 and 9; a known one has its
    // list replaced, not extended.
    if (at == m_DependentAssets.end() || at->object.GetInstanceID() != object.GetInstanceID())
        at = m_DependentAssets.insert(at, Dependency{object, {}});
    at->dependencies = dependencies;
}

void ResourceManager::PreloadDependenciesPass(int instanceID, bool scriptsOnly, std::vector<int>& visited) const
{
    auto seen = std::lower_bound(visited.begin(), visited.end(), instanceID);
    if (seen != visited.end() && *seen == instanceID)
        return;
    auto at = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID, ByInstanceID);
    if (at == m_DependentAssets.end() || at->object.GetInstanceID() != instanceID)
        return;
    // Marked before descending, so assets that depend on each other end the recursion.
    visited.insert(seen, instanceID);
    for (const PPtr<Object>& dependency : at->dependencies)
    {
        const int id = dependency.GetInstanceID();
        // The script pass still descends through objects it does not load, so a script needed only
        // by a material is found too.
        if (!scriptsOnly || ClassIDOf(id) == kClassID_MonoScript)
            InstanceIDToObject(id);  // loads it; a failure leaves it out
        PreloadDependenciesPass(id, scriptsOnly, visited);
    }
}

void ResourceManager::PreloadDependencies(int instanceID) const
{
    std::vector<int> visited;  // sorted
    PreloadDependenciesPass(instanceID, true, visited);
    // Otherwise the second pass would find the asset already visited and return at once.
    visited.clear();
    PreloadDependenciesPass(instanceID, false, visited);
}

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetManagerContext().GetManager(kResourceManagerSlot));
}
