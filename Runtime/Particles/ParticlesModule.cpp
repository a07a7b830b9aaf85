/*
 * Connects the particle code to the engine through callback tables. RegisterParticleSystemModule
 * runs first and stores the other functions as lifecycle callbacks; initialising then creates the
 * module object, publishes it as IParticleSystem and fills the player-loop and level-load entries.
 * Cleaning up withdraws the level-load callback and the interface before the object goes.
 */
#include "Runtime/Particles/ParticlesModule.h"

#include <memory>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
class ParticlesModule final : public IParticleSystem
{
public:
    void SyncJobs() override { ParticleSystemSyncJobs(); }
};

// Owns the module object; SetIParticleSystem is handed just the raw pointer.
std::unique_ptr<ParticlesModule> gModule;
} // namespace

void RegisterParticleSystemModuleClasses()
{
    RegisterClassCallbacks(ParticleSystem::kClassID, ParticleSystem::RegisterClass, ParticleSystem::InitializeClass,
                           nullptr, ParticleSystem::CleanupClass);
    RegisterClassCallbacks(ParticleSystemRenderer::kClassID, ParticleSystemRenderer::RegisterClass,
                           ParticleSystemRenderer::InitializeClass, nullptr, nullptr);
}

void InitializeParticlesModule()
{
    gModule = std::make_unique<ParticlesModule>();
    SetIParticleSystem(gModule.get());
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.slots[kHookParticlesFirstStage] = &ParticleSystemBeginUpdateAll;
    hooks.slots[kHookParticlesSecondStage] = &ParticleSystemEndUpdateAll;
    CallbackArray& afterLoad = GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterLevelLoaded];
    // Removing the callback first keeps it registered once if initialisation runs again.
    afterLoad.Unregister(&ParticleSystemUpdateAllImmediately);
    afterLoad.Register(&ParticleSystemUpdateAllImmediately);
}

void CleanupParticlesModule()
{
    GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterLevelLoaded].Unregister(&ParticleSystemUpdateAllImmediately);
    // An implementation installed by someone else in the meantime stays in place. The interface is
    // cleared before the reset, so it does not point at a destroyed object.
    if (GetIParticleSystem() == gModule.get())
        SetIParticleSystem(nullptr);
    gModule.reset();
}

void RegisterParticleSystemModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterParticleSystemModuleClasses);
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModuleParticleSystem, InitializeParticlesModule,
                        CleanupParticlesModule);
}
