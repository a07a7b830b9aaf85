#pragma once
// What the unused-asset collection needs of the scripting layer: which
// engine objects managed code still reaches, and the disable callbacks of
// script components about to be unloaded. The layer that starts scripting
// installs the hooks; with none installed, script references are not
// followed and no disable callback runs.
//
// Threading: installed on the main thread during start-up; the collection
// calls them on the main thread.
#include <cstddef>

class Object;

struct UnusedAssetsScriptingHooks
{
    // Receives the instance ID of each reached managed engine object.
    typedef void (*ReachedCallback)(int instanceID, void* userData);

    // Starts a liveness pass over the managed objects; answers its state.
    void* (*beginLiveness)(size_t expectedObjectCount, ReachedCallback reached, void* userData) = nullptr;
    // Walks from the static fields of the loaded script assemblies.
    void (*livenessFromStatics)(void* pass) = nullptr;
    // Walks from a script component's managed object and from the
    // enumerators of the coroutines it runs.
    void (*livenessFromBehaviour)(void* pass, Object& behaviour) = nullptr;
    // Ends the pass and frees its state.
    void (*finishLiveness)(void* pass) = nullptr;
    // The instance ID of the script asset a script component runs (0: none).
    int (*getScriptInstanceID)(Object& behaviour) = nullptr;
    // OnDisable, then the internal disable, when the component's script
    // asset and instance exist and its class is enabled without a game
    // object (a scriptable object, or a state-machine behaviour that is
    // shared or not stored in an asset); whether it ever woke is not asked.
    void (*disableBehaviour)(Object& behaviour) = nullptr;

    bool CanFollowScriptReferences() const
    {
        return beginLiveness && livenessFromStatics && livenessFromBehaviour && finishLiveness;
    }
};

void SetUnusedAssetsScriptingHooks(const UnusedAssetsScriptingHooks& hooks);
const UnusedAssetsScriptingHooks& GetUnusedAssetsScriptingHooks();
