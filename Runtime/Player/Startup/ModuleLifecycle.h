#pragma once
// The callback lists that modules fill when they register, so the engine's
// start-up and shutdown reach modules it is not linked against. A module's
// initialise callback installs its interfaces and its player-loop hooks; its
// clean-up callback takes them down again.
//
// The record is made on first use and lives until the process ends. Modules
// are registered once, inside the first runner call (RegisterModulesOnce);
// the runners keep no state of their own, so a second call runs the
// callbacks again.
//
// Threading: filled and invoked during start-up and shutdown, all on the
// main thread.

#include "Runtime/Foundation/Init/CallbackArray.h"

struct ModuleLifecycleCallbacks;
using ModuleSetupCallback = void (*)(ModuleLifecycleCallbacks&);

// The engine modules, in the fixed order in which they register.
enum EngineModule : int
{
    kModuleNavigation,
    kModuleAnimation,
    kModuleAudio,
    kModuleCloudWebServices,
    kModuleIMGUI,
    kModuleParticleSystem,
    kModuleLegacyParticles,
    kModulePhysics,
    kModulePhysics2D,
    kModuleTerrain,
    kModuleTerrainPhysics,
    kModuleTextRendering,
    kModuleUI,
    kModuleOcclusionCulling,
    kModuleAdsSettings,
    kModuleAnalyticsSettings,
    kModuleVR,
    kEngineModuleCount
};

// What a module linked into the player declares: its initialise and
// clean-up callbacks (either may be null).
struct EngineModuleCallbacks
{
    void (*initialize)() = nullptr;
    void (*cleanup)() = nullptr;
};

struct alignas(16) ModuleLifecycleCallbacks
{
    CallbackArray registerClasses;  // part of RegisterAllClasses, before the registry is built
    CallbackArray initialize;       // list 0: CallModuleInitializeCallbacks, in registration order
    CallbackArray afterInitialize;  // list 1: filled by registration, run by no runner of the player
    CallbackArray cleanup;          // list 2: CallModuleCleanupCallbacks, in registration order too
    CallbackArrayBase<ModuleSetupCallback> setupOnce; // list 3: run once by RegisterModulesOnce
    bool registered = false;        // set by RegisterModulesOnce, never cleared
    EngineModuleCallbacks modules[kEngineModuleCount]; // declared, by EngineModule
};

ModuleLifecycleCallbacks& GetModuleLifecycleCallbacks();

// A module linked into the player declares itself before engine start-up
// (the host installs it); a second declaration of the same module is
// ignored. One declared after the modules were registered is registered at
// once, after the others.
void DeclareEngineModule(ModuleLifecycleCallbacks& callbacks, EngineModule module, void (*initialize)(),
                         void (*cleanup)());

// On its first call: registers the declared modules in the fixed module
// order (each adds its callbacks to lists 0 and 2 and one that does nothing
// to list 1), runs the registered initialisers that have not run yet, calls
// every one-time set-up callback with the record and marks it registered.
// Later calls do nothing.
void RegisterModulesOnce(ModuleLifecycleCallbacks& callbacks);

// InitializeEngine, after the manager context knows its classes: registers
// the modules once, then runs the initialise callbacks in registration
// order; one registered during the pass runs in the same pass.
void CallModuleInitializeCallbacks(ModuleLifecycleCallbacks& callbacks);

// CleanupEngine, after the class clean-ups: registers the modules once (a
// process that never initialised still cleans up), then runs the clean-up
// callbacks in registration order.
void CallModuleCleanupCallbacks(ModuleLifecycleCallbacks& callbacks);
