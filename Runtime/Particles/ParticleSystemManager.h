#pragma once
// ParticleSystemManager: the process-wide list of live particle systems
// (those playing, or holding particles). Each listed system keeps its
// position in the list in its managerIndex; leaving moves the last entry
// into the freed position. Made when the ParticleSystem class starts up and
// deleted when it is cleaned up.
//
// Threading: main thread only.

#include "Runtime/Foundation/Containers/dynamic_array.h"

class ParticleSystem;

class ParticleSystemManager
{
public:
    ParticleSystemManager();

    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    const dynamic_array<ParticleSystem*>& GetSystems() const { return m_Systems; }

private:
    dynamic_array<ParticleSystem*> m_Systems;
};

// Null before the class starts up and after its clean-up.
ParticleSystemManager* GetParticleSystemManagerPtr();
void CreateParticleSystemManager();
void DestroyParticleSystemManager();
