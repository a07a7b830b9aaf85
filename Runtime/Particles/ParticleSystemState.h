#pragma once
// The main settings of a particle system (stored with it) and its runtime
// state (never stored): where the simulation stands in its cycle, the
// emitter's transform and velocity, the play flags and the emission
// accumulators. Both belong to one ParticleSystem; its update job and the
// main thread take turns with them.

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTypes.h"

struct ParticleSystemSettings
{
    float lengthInSec = 5.0f;  // one emission cycle, seconds, 0.1 .. 100000
    float startDelay = 0.0f;   // seconds from play to the first emission, >= 0
    float speed = 1.0f;        // simulation speed factor, >= 0
    UInt32 randomSeed = 0;     // 0: seeds from the automatic seed counter
    bool looping = true;
    bool prewarm = false;            // looping systems start as if a cycle had run
    bool playOnAwake = true;
    bool moveWithTransform = true;   // simulate in the emitter's local space

    // The ranges above; NaN takes the lower bound.
    void Clamp();
};

// One recorded emission step of a procedural system: its particles are
// rebuilt from it every frame while any of them is alive.
struct EmissionBatch
{
    float time = 0.0f;     // cycle time of the emission, seconds
    float age = 0.0f;      // seconds since then
    float carry = 0.0f;    // the emission carry at recording
    float spacing = 0.0f;  // seconds between two continuous particles
    int32_t count = 0;
    int64_t continuousCount = 0;  // the first particles that were emitted continuously
    uint64_t reserved = 0;

    // Seconds particle i of the batch has lived: the continuous ones were
    // born through the step, the bursts at its end.
    float AgeOf(int64_t i) const { return i < continuousCount ? age + (float(i) + carry) * spacing : age; }
};
static_assert(sizeof(EmissionBatch) == 40, "an emission batch is 40 bytes");

// One wind zone as the external-forces module uses it for one update.
struct ParticleWindZone
{
    Vector3f position;   // world position
    Vector3f direction;  // the zone's forward axis in world space, not normalised
    SInt32 mode;         // 0 directional, 1 spherical; others are ignored
    float radius;
    float strength;      // at this moment, pulse included
};

struct ParticleSystemRuntimeState
{
    float accumulatedTime = 0.0f;  // scaled seconds waiting to be simulated
    float startDelayRemaining = 0.0f;
    bool playing = false;
    bool needRestart = true;   // the next play starts a fresh cycle
    bool stopEmitting = false; // no new particles; stops once the last has died
    int64_t collisionBudget = 0;    // particles that may query the world this frame
    int64_t collisionRayCursor = 0; // where the next window of world queries starts
    bool isSubEmitter = false;
    bool inThreadedUpdate = false;
    bool supportsProcedural = true;
    bool proceduralInvalidated = false;
    bool culled = false;
    bool firstUpdate = true;
    double cullTime = 0.0;  // engine time when culled
    int32_t loopCount = 0;
    Matrix4x4f localToWorld;  // the emitter without scale
    Matrix4x4f worldToLocal;
    Vector3f emitterVelocity = Vector3f::zero;  // world space; zero in local simulation
    Vector3f emitterScale = Vector3f::one;
    MinMaxAABB bounds{Vector3f::zero, Vector3f::zero};  // simulation space
    float timeInCycle = 0.0f;  // 0 .. lengthInSec
    dynamic_array<EmissionBatch> emissionBatches = dynamic_array<EmissionBatch>(kMemParticles);
    float emitSpacing = 0.0f;  // share of a step per continuous particle
    float emitCarry = 0.0f;    // fractional particle carried to the next step, 0 <= carry < 1
    int32_t lastUpdateSteps = 0;  // simulation steps the last update took
    // Whether the warning that the system asked past an engine limit was given.
    bool capacityLimitWarned = false;
    bool emissionLimitWarned = false;
    // The wind zones of the current update (external forces), empty between updates.
    dynamic_array<ParticleWindZone> windZones = dynamic_array<ParticleWindZone>(kMemParticles);
};
