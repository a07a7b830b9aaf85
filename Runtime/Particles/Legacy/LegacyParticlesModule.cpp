/*
 * Plugs the legacy particle components into the engine through class registration callbacks, a
 * player loop hook and a callback after a level load. RegisterLegacyParticlesModule is the entry
 * point and does no particle work itself: it hands function pointers to the module lifecycle
 * callbacks. The hook and the load callback both point at UpdateLegacyParticleSystems, so one
 * function drives the emitters in either case.
 */
#include "Runtime/Particles/Legacy/LegacyParticlesModule.h"

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

void RegisterLegacyParticlesModuleClasses()
{
    // After the class ID come the register, initialize and cleanup functions, with a null slot
    // between the last two. ParticleAnimator, MeshParticleEmitter and ParticleEmitter use the
    // initialize and cleanup pair to add and remove the callback that reseeds their random
    // generator.
    RegisterClassCallbacks(ParticleAnimator::kClassID, ParticleAnimator::RegisterClass,
                           ParticleAnimator::InitializeClass, nullptr, ParticleAnimator::CleanupClass);
    RegisterClassCallbacks(EllipsoidParticleEmitter::kClassID, EllipsoidParticleEmitter::RegisterClass,
                           EllipsoidParticleEmitter::InitializeClass, nullptr, EllipsoidParticleEmitter::CleanupClass);
    RegisterClassCallbacks(ParticleRenderer::kClassID, ParticleRenderer::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(WorldParticleCollider::kClassID, WorldParticleCollider::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(MeshParticleEmitter::kClassID, MeshParticleEmitter::RegisterClass,
                           MeshParticleEmitter::InitializeClass, nullptr, MeshParticleEmitter::CleanupClass);
    RegisterClassCallbacks(ParticleEmitter::kClassID, ParticleEmitter::RegisterClass, ParticleEmitter::InitializeClass,
                           nullptr, ParticleEmitter::CleanupClass);
}

void InitializeLegacyParticlesModule()
{
    GetPlayerLoopHooks().slots[kHookLegacyParticles] = &UpdateLegacyParticleSystems;
    CallbackArray& afterLoad = GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterLevelLoaded];
    // Unregistering first keeps a single registration when initialization runs more than once; a
    // second entry would update the particles twice per level load.
    afterLoad.Unregister(&UpdateLegacyParticleSystems);
    afterLoad.Register(&UpdateLegacyParticleSystems);
}

void CleanupLegacyParticlesModule()
{
    GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterLevelLoaded].Unregister(&UpdateLegacyParticleSystems);
}

void RegisterLegacyParticlesModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterLegacyParticlesModuleClasses);
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModuleLegacyParticles, InitializeLegacyParticlesModule,
                        CleanupLegacyParticlesModule);
}
