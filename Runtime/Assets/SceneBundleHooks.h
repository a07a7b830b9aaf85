#pragma once
// What scene loading needs of the asset-bundle registry, which is built on
// top of this library: the scene file a loaded bundle carries for a level
// name, and the load order of a scene's preload list expanded through the
// bundles it depends on. The bundle library installs the hooks; without
// them no bundle holds a scene and preload lists load in stored order.
//
// Threading: installed on the main thread at start-up; orderPreloadSet runs
// on the loading thread, getLevelPath on the main thread.
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeTypes.h"

struct SceneBundleHooks
{
    // The scene file's path in a loaded bundle; empty when none holds the level.
    std::string (*getLevelPath)(const std::string& levelName) = nullptr;
    // Rewrites the IDs into load order (scripts first), expanded through the
    // named bundles.
    void (*orderPreloadSet)(std::vector<SInt32>& instanceIDs, const std::vector<std::string>& dependencies,
                            bool scriptsOnly) = nullptr;
};

void SetSceneBundleHooks(const SceneBundleHooks& hooks);
const SceneBundleHooks& GetSceneBundleHooks();
