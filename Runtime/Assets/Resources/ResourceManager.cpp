#include "Runtime/Assets/Resources/ResourceManager.h"

#include <algorithm>

#include "Runtime/Foundation/Strings/AsciiCase.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

namespace
{
bool ByInstanceID(const ResourceManager::Dependency& entry, int instanceID)
{
    return entry.object.GetInstanceID() < instanceID;
}
}

void ResourceManager::AddResource(const std::string& path, PPtr<Object> object)
{
    m_Container.emplace(ToLower(path), object);
}

void ResourceManager::SetDependencies(PPtr<Object> object, const std::vector<PPtr<Object>>& dependencies)
{
    auto at = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), object.GetInstanceID(), ByInstanceID);
    if (at == m_DependentAssets.end() || at->object.GetInstanceID() != object.GetInstanceID())
        at = m_DependentAssets.insert(at, Dependency{object, {}});
    at->dependencies = dependencies;
}

void ResourceManager::PreloadDependencies(int instanceID) const
{
    auto at = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID, ByInstanceID);
    if (at == m_DependentAssets.end() || at->object.GetInstanceID() != instanceID)
        return;
    for (const PPtr<Object>& dependency : at->dependencies)
    {
        Object* loaded = dependency;  // loads it when needed
        (void)loaded;
    }
}

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetManagerContext().GetManager(kResourceManagerSlot));
}
