/*
 * Gives new particles their start values and opens a simulation step by adding gravity and
 * clearing the per-step velocities. Start fills slots the buffer already holds, while
 * StartFromBatch appends slots for those particles of a batch that have lifetime left. Both take
 * four random draws per particle and leave the fifth to WriteParticle. They share one generator,
 * so the number and order of draws decide the values of later particles. GetGravity yields the
 * vector that a caller hands to Update.
 */
#include "Runtime/Particles/Modules/InitialModule.h"

#include <atomic>
#include <cstring>

#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Particles/ParticleArrayKernels.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Player/ModuleInterfaces.h"

const char* const InitialModule::kGravityWarning =
    "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value for "
    "gravity. Disable stripping in Player Settings to fix this.";

namespace
{
// Set by the first system that falls back to the default gravity with a
// modifier; systems update on several job threads at once.
std::atomic<bool> gGravityWarningGiven{false};

// Below this squared step of gravity the velocities are left alone (the
// float nearest to 1e-8).
constexpr float kNegligibleGravityStep = 9.99999905e-9f;
} // namespace

void InitialModule::ResetGravityWarning()
{
    gGravityWarningGiven.store(false);
}

void InitialModule::CheckConsistency()
{
    const float lifetime = startLifetime.scalar;
    // NaN fails the first comparison and becomes 0.05, as does 0; a value of 200000 becomes
    // 100000.
    startLifetime.SetScalar(lifetime > 0.05f ? (lifetime < 100000.0f ? lifetime : 100000.0f) : 0.05f);
    startSize.SetScalar(NonNegativeOrZero(startSize.scalar));
    // Only the lower end is corrected here. A stored value above the engine limit stays, and
    // Capacity() cuts it on reading.
    maxNumParticles = std::max<SInt32>(maxNumParticles, 0);
}

void InitialModule::ResetSeed(const ParticleSystemSettings& settings)
{
    // Any seed but 0 repeats the same sequence of draws after every reset.
    random.Seed(settings.randomSeed != 0 ? settings.randomSeed : NextAutomaticParticleSeed());
}

void InitialModule::WriteParticle(ParticleBuffer& buffer, size_t i, const Matrix4x4f& emission, ColorRGBA32 color,
                                  float size, float rotation, float agePercent, float inverseLifetime)
{
    buffer.position[i] = emission.GetPosition();
    buffer.velocity[i] = emission.GetAxis(2);
    buffer.animatedVelocity[i] = Vector3f::zero;
    buffer.agePercent[i] = agePercent;
    buffer.invStartLifetime[i] = inverseLifetime;
    buffer.size[i] = size;
    buffer.rotation[i] = rotation;
    buffer.color[i] = color;
    if (buffer.usesAngularVelocity)
        buffer.angularVelocity[i] = 0.0f;
    // The fifth draw, after the four that the caller took. Over-life modules add their salt to
    // this seed and so get repeatable factors without storing them.
    buffer.randomSeed[i] = random.Get();
    if (buffer.usesAxisOfRotation)
        buffer.axisOfRotation[i] = Vector3f::zAxis;
    for (int k = 0; k < buffer.numEmitAccumulators; ++k)
        buffer.emitAccumulator[k][i] = 0.0f;
}

void InitialModule::Start(const ParticleSystemSettings& settings, ParticleBuffer& buffer, const Matrix4x4f& emission,
                          size_t first, float time)
{
    const float x = time / settings.lengthInSec;
    const size_t count = buffer.GetParticleCount();
    if (first >= count)
        return;
    // A value that takes no random factor is the same for every particle of
    // the call (x is); its draw is still taken.
    const bool fixedColor = startColor.minMaxState == kGradientColor || startColor.minMaxState == kGradientGradient;
    const bool fixedSize = startSize.minMaxState == kMinMaxScalar;
    const bool fixedLifetime = startLifetime.minMaxState == kMinMaxScalar;
    const bool fixedRotation = startRotation.minMaxState == kMinMaxScalar;
    const ColorRGBA32 color = fixedColor ? startColor.Evaluate(x, 0) : ColorRGBA32();
    const float size = NonNegativeOrZero(startSize.scalar);
    // Goes through the helper because a lifetime of 0 must give the large fixed inverse, not a
    // division by zero.
    const float inverse = StartInverseLifetime(startLifetime.scalar);
    const float rotation = startRotation.scalar;
    for (size_t i = first; i < count; ++i)
    {
        // Drawn in separate statements because C++ leaves the evaluation order of function
        // arguments open, and the order settles which property gets which number.
        const uint32_t d1 = random.Get();
        const uint32_t d2 = random.Get();
        const uint32_t d3 = random.Get();
        const uint32_t d4 = random.Get();
        // Rotation uses the fourth draw and lifetime the third, although rotation comes first in
        // the arguments.
        WriteParticle(buffer, i, emission, fixedColor ? color : startColor.Evaluate(x, RandomByte(d1)),
                      fixedSize ? size : NonNegativeOrZero(startSize.Evaluate(x, RandomUnit(d2))),
                      fixedRotation ? rotation : startRotation.Evaluate(x, RandomUnit(d4)), 0.0f,
                      fixedLifetime ? inverse : StartInverseLifetime(startLifetime.Evaluate(x, RandomUnit(d3))));
    }
}

void InitialModule::StartFromBatch(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                                   ParticleBuffer& buffer, const EmissionBatch& batch)
{
    Matrix4x4f emission;
    // With moveWithTransform the particles are simulated in the emitter's own space, so its world
    // matrix is left out.
    if (!settings.moveWithTransform)
        emission = state.localToWorld;
    const float x = batch.time / settings.lengthInSec;
    // A negative count would turn into a huge size_t, so it is raised to 0 first. Space is
    // reserved for the whole batch, though some particles may be skipped.
    buffer.Reserve(buffer.GetParticleCount() + size_t(std::max(batch.count, 0)));
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const uint32_t d1 = random.Get();
        const uint32_t d2 = random.Get();
        const uint32_t d3 = random.Get();
        const uint32_t d4 = random.Get();
        const ColorRGBA32 color = startColor.Evaluate(x, RandomByte(d1));
        const float size = NonNegativeOrZero(startSize.Evaluate(x, RandomUnit(d2)));
        const float lifetime = NonNegativeOrZero(startLifetime.Evaluate(x, RandomUnit(d3)));
        const float remaining = lifetime - batch.AgeOf(i);
        // A particle that would have died already is not made and takes no seed.
        if (!(remaining > 0.0f))
            continue;
        const float rotation = startRotation.Evaluate(x, RandomUnit(d4));
        const size_t slot = buffer.GetParticleCount();
        buffer.SetSize(slot + 1);
        // The age is stored as a percentage of the lifetime: with a lifetime of 2 s and an age of
        // 0.5 s, remaining is 1.5 and the result (1 - 0.75) * 100 = 25.
        WriteParticle(buffer, slot, emission, color, size, rotation, (1.0f - remaining / lifetime) * 100.0f,
                      1.0f / lifetime);
    }
}

Vector3f InitialModule::GetGravity(const ParticleSystemSettings& settings,
                                   const ParticleSystemRuntimeState& state) const
{
    Vector3f gravity;
    if (IPhysics* physics = GetIPhysics())
    {
        gravity = physics->GetGravity();
    }
    else
    {
        gravity = Vector3f(0.0f, kDefaultGravity, 0.0f);
        // exchange returns the former value, so among several threads only the one that finds
        // false logs. The modifier is tested first: a system with modifier 0 leaves the flag
        // unset, and a later one can still warn.
        if (gravityModifier != 0.0f && !gGravityWarningGiven.exchange(true))
            ObjectLog(kObjectLogScriptWarning, kGravityWarning);
    }
    gravity *= gravityModifier;
    if (settings.moveWithTransform)
        gravity = state.worldToLocal.MultiplyVector3(gravity);
    return gravity;
}

void InitialModule::Update(const Vector3f& gravity, ParticleBuffer& buffer, size_t from, size_t to, float dt) const
{
    const Vector3f step = gravity * dt;
    // Gravity of 9.81 with dt 1/60 gives a step of about 0.16, squared about 0.027, far above the
    // limit; steps shorter than about 0.0001 are dropped.
    if (SqrMagnitude(step) > kNegligibleGravityStep && from < to)
        AddToEachVector(buffer.velocity.data() + from, to - from, step);
    // The modules of this step add into these; all-zero bytes are +0.
    if (to - from == 1)
    {
        // One new particle's pre-simulation: no library call.
        buffer.animatedVelocity[from] = Vector3f::zero;
        if (buffer.usesAngularVelocity)
            buffer.angularVelocity[from] = 0.0f;
    }
    else if (from < to)
    {
        buffer.ClearAnimatedVelocity(from, to);
        if (buffer.usesAngularVelocity)
            std::memset(buffer.angularVelocity.data() + from, 0, (to - from) * sizeof(float));
    }
}
