#pragma once
// ParticleSystem: the component that simulates one modular particle
// emitter. It owns the particles (a main buffer, and a staging buffer for
// particles handed in from outside its own update), the main settings, a
// runtime state and sixteen modules. The system decides when time advances
// (in steps of at most 0.03 s, longer ones while a large backlog is worked
// off), how many particles each step gives birth to, in which order the
// modules touch them, when particles die and when the system stops; the
// modules decide what happens to each particle.
//
// Life cycle: Play starts or resumes (a looping prewarm system starts as if
// a whole cycle had run), Stop ends emission while live particles finish,
// the end of a one-shot cycle stops it the same way. A procedural system
// (motion fully analytic) records emission steps instead of particles and
// may sleep while it is not seen (Cull), catching up when it is (Uncull).
//
// Threading: everything on the main thread except Update (and UpdateJob),
// which may run as a job touching only this system's buffers, state and
// modules. Memory: the particles use the "Particles" label.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Objects/Component.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ColorModules.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ForceModules.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/RotationModules.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/Modules/UVModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Particles/ParticleSystemState.h"

class ParticleSystemRenderer;

// A sub-emitter target's emission as the parent saw it when the frame began.
struct SubEmitterSnapshot
{
    EmissionData emission;
    float startLifetime = 0.0f;  // the target's longest
    float startDelay = 0.0f;
    float length = 0.0f;         // its cycle; the largest float when it loops
    ParticleSystem* target = nullptr;
    int32_t targetID = 0;        // checked before the target is written
};

// One sub-emission queued by an update job, carried out when the frame's
// jobs are done.
struct SubEmitterRequest
{
    float spacing;      // the accumulator pair after the count
    float carry;
    Vector3f position;  // world space
    Vector3f velocity;  // world space
    int32_t kind;       // SubModule::kBirth, kCollision, kDeath
    int32_t subIndex;
    int32_t count;
    int32_t numContinuous;
    float dt;
    float time;
    float timePassed;   // simulated since it was queued
};
static_assert(sizeof(SubEmitterRequest) == 60, "a sub-emitter request is 60 bytes");

// The word of a collision result that holds the collider's instance ID
// (bits 1..31) and whether its plane came from a query of that step (bit 0).
uint32_t PackCollisionColliderID(int32_t colliderID, bool exact);

class ParticleSystem : public Kyvex::Component
{
public:
    static constexpr int kClassID = 198;
    // The class of the renderer every particle system is given.
    static constexpr int kRendererClassID = 199;
    // The longest step of a normal frame, seconds.
    static constexpr float kMaxStep = 0.03f;
    // The most steps one update takes (an immense speed or backlog).
    static constexpr int kMaxStepsPerUpdate = 20000;
    static const char* const kPrewarmPrecisionError;

    ParticleSystem(MemLabelIdentifier label, int mode);
    ~ParticleSystem() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // The class's start-up and shutdown: the list of live systems.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int mode) override;
    // The shape module leaves its mesh's user list.
    void CleanupBeforeDestroy() override;
    // Gives the game object a particle renderer when it has none.
    void ResetUsingContext() override { EnsureRenderer(); }
    void Deactivate(int mode) override;

    // Starts or resumes; a fresh cycle when needed, with the prewarm when
    // allowed and the system loops.
    void Play(bool allowPrewarm = true);
    // No new particles; the system stops once the live ones have died.
    void Stop();
    // Empties both buffers and the recorded emissions; a stopping system
    // stops at once. With refresh, the bounds and the finishing step follow.
    void Clear(bool refresh);
    // Advances by `time` seconds at once in fixed steps; with restart, rebuilt
    // from scratch as if it had played that long.
    void Simulate(float time, bool restart);
    // Sleep while unseen (procedural systems only), and catch up.
    void Cull();
    void Uncull();
    void EnsureRenderer();

    // Whether the system supports the analytic form and nothing (a read of
    // its stored data, a parent's sub-emitter) invalidated it since it played.
    bool IsProcedural() const;
    bool ComputeSupportsProcedural() const;

    size_t GetParticleCount() const { return m_Particles.GetParticleCount(); }
    ParticleBuffer& GetParticles() { return m_Particles; }
    ParticleBuffer& GetStagingParticles() { return m_Staging; }
    void EnsureAxisOfRotation();
    void EnsureAngularVelocity();
    void GetUVTiles(int& tilesX, int& tilesY) const;
    // Render-time values of the particles [from, to) of `buffer` into the
    // same entries of `arrays` (which the renderer has sized): the start
    // colours and sizes as the render-time modules leave them, and the sheet
    // frames (the array made on first need, zeros while the texture-sheet
    // module is off).
    void EvaluateRenderData(const ParticleBuffer& buffer, ParticleRenderArrays& arrays, size_t from, size_t to) const;

    // Room for `requested` new particles in `buffer` within the capacity
    // (maxNumParticles within the engine's limit; a buffer above it is cut
    // down) and the engine's limit of one step's emission; the first new index.
    size_t ReserveNewParticles(ParticleBuffer& buffer, uint64_t requested);
    // The capacity and a step's emission within the engine's limits (the
    // first time either is past its limit, a warning names the system).
    uint64_t CapacityWithinEngineLimit();
    uint64_t EmissionWithinEngineLimit(uint64_t requested);
    // The particle at index leaves: the last one moves into its slot and the
    // count drops (the caller resizes the buffer).
    void KillParticle(ParticleBuffer& buffer, size_t index, size_t& count);
    // Start values of the particles [first, count), then each pre-simulated
    // for its share of the step: continuous ones spread through the step by
    // the accumulator pair, bursts at its end.
    void StartParticles(const EmissionAccumulator& spacing, const Vector3f& emitterVelocity,
                        const Matrix4x4f& emission, ParticleBuffer& buffer, size_t first, float dt, float time,
                        float extraSteps, int64_t numContinuous);
    // One step of dt for the particles from `from` on: the modules, ageing
    // and killing, integration.
    void UpdateParticles(ParticleBuffer& buffer, size_t from, float dt);

    // Sub-emission. Particles of one sub-emitter for one parent particle:
    // at once into the target's staging buffer outside the frame's jobs,
    // else queued (a full queue drops it). Answers the count.
    int64_t EmitSubEmitterParticles(EmissionAccumulator& pair, const SubEmitterSnapshot& snapshot,
                                    ParticleBuffer& buffer, int kind, int subIndex, size_t particle, float time,
                                    float dt, float length);
    // This system as a target: the request's particles at its position,
    // facing along its velocity; an empty active target starts playing.
    void EmitFromSubEmitterRequest(const SubEmitterRequest& request, bool toStaging);
    // The longest lifetime down the sub-emitter chains, x added per link;
    // a chain leading back to a system already on it ends there.
    float GetLongestSubEmitterLifetime(float x) const;
    const std::vector<SubEmitterSnapshot>& GetSubEmitterSnapshots(int kind) const { return m_SubEmitters[kind]; }
    size_t GetSubEmitterRequestCapacity() const { return m_SubEmitterRequestCapacity; }

    // Listing in the particle-system manager (capacity reserved on entry).
    void AddToManager();
    void RemoveFromManager();

    // The frame update: preparation (main thread), the simulation of dt
    // scaled seconds (a job), finishing (main thread).
    void PreUpdate(bool fixedStep, float dt);
    void Update(ParticleBuffer& buffer, bool fixedStep, bool procedural, int64_t budget, float dt);
    void UpdateJob() { Update(m_Particles, false, false, collisionBudget, jobDeltaTime); }
    void PostUpdate(bool fixedStep);

    // At most kMaxStep per step: dt / ceil(dt / 0.03) above it; with
    // fixedStep the time manager's fixed delta time.
    static float ComputeStepSize(bool fixedStep, float dt);
    // The step taken with `accumulated` seconds waiting: min(length, 10)
    // above 1000 s, min(length, 1) above 100 s, else `step`.
    static float BacklogStepLength(float accumulated, float lengthInSec, float step);
    // The delay still ahead eats into time (both in/out).
    static void ApplyStartDelay(float& delay, float& time);
    // The most particles a listed system is expected to hold: lifetime x
    // rate plus the largest overlapping burst run.
    size_t EstimateMaxParticles() const;

    ParticleSystemSettings& GetSettings() { return m_Settings; }
    ParticleSystemRuntimeState& GetState() { return m_State; }
    const ParticleSystemRuntimeState& GetState() const { return m_State; }
    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return m_SizeModule; }
    RotationModule& GetRotationModule() { return m_RotationModule; }
    ColorModule& GetColorModule() { return m_ColorModule; }
    UVModule& GetUVModule() { return m_UVModule; }
    VelocityModule& GetVelocityModule() { return m_VelocityModule; }
    ForceModule& GetForceModule() { return m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return m_CollisionModule; }
    SubModule& GetSubModule() { return m_SubModule; }

    // Written by the manager before the update job runs.
    float jobDeltaTime = 1.0f;
    // World-collision scheduling, kept by the manager.
    int32_t lastCollisionQuality = 0;
    int32_t collisionFrameInterval = 0;
    int32_t collisionCountdown = 0;
    int32_t collisionBudget = 0;
    // Position in the manager's list; -1 while not listed.
    int32_t managerIndex = -1;

    bool HasActiveGameObject() const;
    // The particle renderer of the game object, null when it has none.
    ParticleSystemRenderer* GetRenderer() const;

private:
    // The emission frame: identity in local simulation, else the emitter's.
    Matrix4x4f EmissionMatrix() const;
    void MergeStagingParticles();
    void AdvanceCycleTime(float dt);
    void AdvanceSimulation(ParticleBuffer& buffer, bool procedural, float dt);
    // Backlogs far beyond what any particle can live through lose whole cycles.
    void FoldBacklog();
    // The module passes of a step; gravity is InitialModule::GetGravity's.
    void UpdateModules(ParticleBuffer& buffer, size_t from, size_t to, float dt, const Vector3f& gravity);
    // Whether a module pass follows the initial module's in UpdateModules.
    bool HasStepModulesAfterInitial() const;
    void EmitFromRate(ParticleBuffer& buffer, int64_t numContinuous, int64_t total, float time, float dt,
                      float extraSteps);
    void UpdateBounds(ParticleBuffer& buffer);
    // The displacement boxes of the velocity and force modules (when on).
    void AddProceduralModuleBounds(MinMaxAABB& box, float lifetime) const;
    void SimulateSteps(float time, bool procedural);
    // The time to simulate and the cycle time and carry to start from; false
    // when the prewarm cannot be made.
    bool PreparePrewarm(float time, float& simulateTime);
    void AddEmissionBatch(int64_t numContinuous, int64_t total, float time, float dt);
    void GenerateProceduralParticles(ParticleBuffer& buffer);
    size_t PrepareSubEmitters();
    int64_t EstimateSubEmitterRequests(bool fixedStep, float dt);
    void ProcessSubEmitterRequests();
    void UpdateBirthSubEmitters(ParticleBuffer& buffer, size_t from, size_t to, float dt);
    void UpdateCollision(ParticleBuffer& buffer, size_t first, float dt);
    float LongestSubEmitterLifetime(float x, std::vector<const ParticleSystem*>& chain) const;

    ParticleBuffer m_Particles;
    ParticleBuffer m_Staging;
    ParticleSystemSettings m_Settings;
    ParticleSystemRuntimeState m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule m_SizeModule;
    RotationModule m_RotationModule;
    ColorModule m_ColorModule;
    UVModule m_UVModule;
    VelocityModule m_VelocityModule;
    ForceModule m_ForceModule;
    ExternalForcesModule m_ExternalForcesModule;
    ClampVelocityModule m_ClampVelocityModule;
    SizeBySpeedModule m_SizeBySpeedModule;
    RotationBySpeedModule m_RotationBySpeedModule;
    ColorBySpeedModule m_ColorBySpeedModule;
    CollisionModule m_CollisionModule;
    SubModule m_SubModule;
    // The frame's sub-emitter snapshots by kind and the queued requests.
    std::vector<SubEmitterSnapshot> m_SubEmitters[SubModule::kKindCount];
    std::vector<SubEmitterRequest> m_SubEmitterRequests;
    size_t m_SubEmitterRequestCapacity = 0;
    // The collision step's plane index of each particle (its scratch, kept
    // so that the update job does not allocate it every step).
    std::vector<uint32_t> m_CollisionPlaneOf;
    // And the indices of the particles that meet their plane in the step.
    std::vector<uint32_t> m_CollisionHits;
};
