#pragma once
// ParticleSystemManager: the process-wide list of live particle systems
// (those playing, or holding particles) and their frame. Each listed system
// keeps its position in the list in its managerIndex; leaving moves the last
// entry into the freed position. Made when the ParticleSystem class starts
// up and deleted when it is cleaned up.
//
// A frame: BeginUpdateAll prepares every listed system on the main thread,
// shares the world-collision query budget, and runs one update job per
// system in two groups. The systems with collision are waited for at once,
// so that their physics queries are done before LateUpdate; the others run
// on. SyncJobs waits for the rest and finishes every system; anything that
// reads particles calls it first, EndUpdateAll at the latest, which then
// sends the collision messages and unlists the systems that have stopped.
//
// Threading: main thread only (the jobs touch only their own system).

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"

class ParticleSystem;

class ParticleSystemManager
{
public:
    // Below this frame time nothing is prepared and no job runs.
    static constexpr float kMinDeltaTime = 1e-4f;

    ParticleSystemManager();
    ~ParticleSystemManager();

    void Add(ParticleSystem& system);
    // Waits for the frame's jobs first when they are running: a system may
    // leave (deactivated, destroyed) while the jobs run on.
    void Remove(ParticleSystem& system);
    const dynamic_array<ParticleSystem*>& GetSystems() const { return m_Systems; }

    void BeginUpdateAll();
    void EndUpdateAll();
    // Waits for the frame's jobs and finishes every listed system; nothing
    // when no frame is in flight.
    void SyncJobs();
    bool IsUpdateInFlight() const { return m_UpdateInFlight; }

    // Each system's share of the world-collision queries of this frame.
    void DistributeCollisionBudget();

private:
    dynamic_array<ParticleSystem*> m_Systems;
    JobFence m_CollisionFence;
    JobFence m_MainFence;
    bool m_UpdateInFlight = false;
};

// Null before the class starts up and after its clean-up.
ParticleSystemManager* GetParticleSystemManagerPtr();
void CreateParticleSystemManager();
void DestroyParticleSystemManager();

// The particle hooks of the player loop and the update after a scene load
// (BeginUpdateAll then EndUpdateAll); nothing without a manager.
void ParticleSystemBeginUpdateAll();
void ParticleSystemEndUpdateAll();
void ParticleSystemUpdateAllImmediately();
void ParticleSystemSyncJobs();
