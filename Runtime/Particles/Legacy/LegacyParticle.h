#pragma once
// The records the legacy particle components share: one particle, and the
// per-frame facts the emitter hands to its animator, collider and renderer.
// Also the draws every legacy component makes from its generator: a unit
// value r in [0, 1], and the ranged value a·r + b·(1 − r), so that r = 1
// gives a and r = 0 gives b.
//
// Threading: main thread only (the legacy particle update).
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Particles/ParticleRandom.h"

struct LegacyParticle
{
    Vector3f position;     // world space, or the emitter's frame (no scale) in local space
    Vector3f velocity;     // units per second, same space
    float size;            // edge length of the particle's square
    float rotation;        // radians
    float angularVelocity; // radians per second
    float energy;          // remaining life, seconds; removed once not above 0
    float startEnergy;     // life at birth, seconds
    ColorRGBA32 color;
};
static_assert(sizeof(LegacyParticle) == 48, "a legacy particle is 48 bytes");

struct LegacyParticleUpdateInfo
{
    MinMaxAABB bounds;                  // of the particle positions, in particle space
    float maxEmitterParticleSize = 0.0f; // the emitter's maxSize
    float maxParticleSize = 0.0f;       // largest size reachable, animator growth included
    float maxEnergy = 0.0f;             // seconds, clamped to [0, 1e20]
    bool useWorldSpace = false;
    bool hasEverEmitted = false;        // cleared only by deactivation
    bool isEmitting = false;            // this frame
};

// The largest particle array of one emitter.
inline constexpr uint32_t kMaxLegacyParticles = 16250;

inline float LegacyRandomUnit(XorShiftRandom& random)
{
    return random.GetFloat();
}
inline float LegacyRangedValue(XorShiftRandom& random, float a, float b)
{
    const float r = random.GetFloat();
    return a * r + b * (1.0f - r);
}

// The four process-wide generators, each reset to its seed after a scene load.
enum LegacyGenerator
{
    kLegacyEmissionRateRandom, // seed 5
    kLegacyEllipsoidRandom,    // seed 3
    kLegacyMeshRandom,         // seed 4
    kLegacyAnimatorRandom,     // seed 2
    kLegacyGeneratorCount
};
XorShiftRandom& GetLegacyRandom(LegacyGenerator which);
void ReseedLegacyRandom(LegacyGenerator which);
// A class's reseed joins (once) and leaves the callbacks run after every
// scene load; the class callbacks of the emitters and the animator call these.
void AddLegacyReseedAfterSceneLoad(void (*reseed)());
void RemoveLegacyReseedAfterSceneLoad(void (*reseed)());
