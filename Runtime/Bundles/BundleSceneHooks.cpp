/*
 * Connects scene loading to the bundle registry through two free functions that forward to it.
 */
#include "Runtime/Bundles/BundleSceneHooks.h"

#include "Runtime/Bundles/AssetBundleManager.h"
#include "Runtime/Assets/SceneBundleHooks.h"

namespace
{
std::string GetLevelPath(const std::string& levelName)
{
    return GetAssetBundleManager().GetLevelPath(levelName);
}

void OrderPreloadSet(std::vector<SInt32>& instanceIDs, const std::vector<std::string>& dependencies, bool scriptsOnly)
{
    // The registry takes RefCountedString names, so the list is converted into a local vector that
    // outlives the call. The IDs are rewritten in place.
    std::vector<RefCountedString> names;
    names.reserve(dependencies.size());
    for (const std::string& name : dependencies)
        names.emplace_back(name.c_str(), kMemString);
    GetAssetBundleManager().OrderPreloadSet(instanceIDs, names, scriptsOnly);
}
}

void InstallBundleSceneHooks()
{
    SceneBundleHooks hooks;
    hooks.getLevelPath = GetLevelPath;
    hooks.orderPreloadSet = OrderPreloadSet;
    SetSceneBundleHooks(hooks);
}
