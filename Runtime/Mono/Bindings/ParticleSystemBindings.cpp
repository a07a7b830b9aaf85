// Bindings of KyvexEngine.ParticleSystem: play and stop one system (the
// managed side walks the hierarchy). Both wait for the frame's particle
// jobs first, so that neither races an update in flight.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemManager.h"

namespace
{
void ParticleSystem_Internal_Play(ScriptingObjectPtr self)
{
    ParticleSystem& system = ScriptingGetNativeReceiver<ParticleSystem>(self);
    ParticleSystemSyncJobs();
    system.Play(true);
}

void ParticleSystem_Internal_Stop(ScriptingObjectPtr self)
{
    ParticleSystem& system = ScriptingGetNativeReceiver<ParticleSystem>(self);
    ParticleSystemSyncJobs();
    system.Stop();
}
} // namespace

void RegisterParticleSystemBindings()
{
    ScriptingAddInternalCall("KyvexEngine.ParticleSystem::Internal_Play", SCRIPTING_BINDING(ParticleSystem_Internal_Play));
    ScriptingAddInternalCall("KyvexEngine.ParticleSystem::Internal_Stop", SCRIPTING_BINDING(ParticleSystem_Internal_Stop));
}
