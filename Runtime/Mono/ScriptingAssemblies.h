#pragma once
// The assembly images that the scripting manager has loaded, in the order
// of its assembly-name list (the first one is the engine assembly).
//
// Written only on the main thread while the scripting manager wakes; read
// by any thread without a lock (the list does not change while scripts run).
#include <string>
#include <vector>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

// Loads the assembly file at `path` into the domain; null when it cannot be loaded.
ScriptingImagePtr ScriptingLoadAssemblyImage(const std::string& path);
// Replaces the list; slots may be null (an assembly that did not load).
void ScriptingSetLoadedImages(std::vector<ScriptingImagePtr> images);
const std::vector<ScriptingImagePtr>& ScriptingGetLoadedImages();
// The engine assembly's image (the first image that loaded), or null.
ScriptingImagePtr ScriptingGetEngineImage();
