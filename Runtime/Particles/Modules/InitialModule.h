#pragma once
// InitialModule: the start values of every new particle (lifetime, speed,
// colour, size, rotation, its own random seed; position and direction from
// the emission matrix), the pull of gravity in every step, and the system's
// particle capacity. It is always on.
//
// Every new particle takes exactly five draws from the module's generator,
// in the order colour, size, lifetime, rotation, seed; the generator is
// reseeded from the system's seed when the system wakes or restarts.
//
// Threading: the particle system's update (possibly a job) calls it; the
// missing-physics warning is given once per process from any thread.

#include <algorithm>
#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class ParticleBuffer;
struct EmissionBatch;
struct ParticleSystemRuntimeState;
struct ParticleSystemSettings;

// The offset of a particle's random value for its start speed.
inline constexpr uint32_t kStartSpeedRandomOffset = 0x96AA4DE3u;

class InitialModule : public ParticleSystemModule
{
public:
    // The gravity used when no physics module is registered.
    static constexpr float kDefaultGravity = -9.81f;
    // Engine limits, whatever a stored system or a script asks, so that a
    // system cannot grow without bound (about 84 bytes a particle, its
    // vertices besides): the most particles one system holds, and the most
    // it emits in one simulation step (a frame's update takes one step, or a
    // few when the frame is long; bursts and sub-emitter requests count).
    static constexpr SInt32 kMaxParticlesPerSystem = 1000000;
    static constexpr uint64_t kMaxParticlesEmittedPerStep = 100000;
    static const char* const kGravityWarning;

    MinMaxCurve startLifetime;  // seconds
    MinMaxCurve startSpeed;     // along the emission direction
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;  // radians
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;  // part of the emitter's velocity new particles take along
    SInt32 maxNumParticles = 1000;  // as stored or set; Capacity() is what the system holds
    XorShiftRandom random;

    InitialModule() : ParticleSystemModule(true) {}

    // maxNumParticles within 0 .. kMaxParticlesPerSystem.
    size_t Capacity() const { return size_t(std::clamp<SInt32>(maxNumParticles, 0, kMaxParticlesPerSystem)); }

    // Start lifetime's scalar into [0.05, 100000], start size's into >= 0,
    // the capacity >= 0 (fast forms rebuilt).
    void CheckConsistency();
    // Seeds the generator from the settings' seed, or from the automatic
    // seed counter when that is 0.
    void ResetSeed(const ParticleSystemSettings& settings);

    // Start values of the particles [first, count): time is the cycle time
    // of the emission, the matrix the emission frame (position: its
    // translation; direction: its third column).
    void Start(const ParticleSystemSettings& settings, ParticleBuffer& buffer, const Matrix4x4f& emission,
               size_t first, float time);
    // Appends the particles of one batch that are still alive, aged.
    void StartFromBatch(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                        ParticleBuffer& buffer, const EmissionBatch& batch);
    // The start speed of a particle with that seed emitted at normalized
    // cycle time x (its random value for the start speed picks the bound).
    float StartSpeed(float x, uint32_t seed) const
    {
        return startSpeed.Evaluate(x, ParticleRandomValue(seed, kStartSpeedRandomOffset));
    }
    // Gravity times the modifier, in simulation space.
    Vector3f GetGravity(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state) const;
    // The first pass of every step over [from, to): gravity (GetGravity's,
    // which the caller asks once for many passes) into the velocity, this
    // step's animated and angular velocities cleared.
    void Update(const Vector3f& gravity, ParticleBuffer& buffer, size_t from, size_t to, float dt) const;
    // Lets the next fallback to the default gravity warn again (tests).
    static void ResetGravityWarning();

    static const char* GetTypeString() { return "InitialModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        enabled = true;
        TransferEnabled(transfer);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }

private:
    // Writes particle i from the emission frame and its start values, then
    // draws its seed.
    void WriteParticle(ParticleBuffer& buffer, size_t i, const Matrix4x4f& emission, ColorRGBA32 color, float size,
                       float rotation, float agePercent, float inverseLifetime);
};


// Start lifetime values at or below this give particles that die at once.
inline constexpr float kMinStartLifetime = 1e-5f;
inline constexpr float kInstantDeathInverseLifetime = 100000.0f;

// The stored inverse of a start lifetime.
inline float StartInverseLifetime(float lifetime)
{
    return lifetime > kMinStartLifetime ? 1.0f / lifetime : kInstantDeathInverseLifetime;
}
