#include "Runtime/Particles/ParticleSystemManager.h"

#include <memory>

#include "Runtime/Particles/ParticleSystem.h"

namespace
{
std::unique_ptr<ParticleSystemManager> gManager;
}

ParticleSystemManager::ParticleSystemManager() : m_Systems(kMemParticles)
{
    m_Systems.reserve(32);
}

void ParticleSystemManager::Add(ParticleSystem& system)
{
    if (system.managerIndex >= 0)
        return;
    system.managerIndex = int32_t(m_Systems.size());
    m_Systems.push_back(&system);
}

void ParticleSystemManager::Remove(ParticleSystem& system)
{
    const int32_t index = system.managerIndex;
    if (index < 0)
        return;
    ParticleSystem* last = m_Systems.back();
    m_Systems[size_t(index)] = last;
    last->managerIndex = index;
    m_Systems.pop_back();
    system.managerIndex = -1;
}

ParticleSystemManager* GetParticleSystemManagerPtr()
{
    return gManager.get();
}

void CreateParticleSystemManager()
{
    gManager = std::make_unique<ParticleSystemManager>();
}

void DestroyParticleSystemManager()
{
    gManager.reset();
}
