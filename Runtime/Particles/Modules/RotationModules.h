#pragma once
// The rotation modules: an angular velocity over each particle's
// normalized age (RotationModule) or over its speed within `range`
// (RotationBySpeedModule), added to `angularVelocity` in the update pass
// (which the initial module clears every step); the rotation module also
// turns procedural particles in closed form.
//
// Threading: the system's update (possibly a job); touches only its buffer.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class ParticleBuffer;
struct ParticleSystemRuntimeState;
struct ParticleSystemSettings;

inline constexpr uint32_t kRotationRandomSalt = 0x6AED452Eu;
inline constexpr uint32_t kRotationBySpeedRandomSalt = 0xDEC4AEA1u;

class RotationModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;  // radians per second over normalized age

    RotationModule() : ParticleSystemModule(false) {}

    // angularVelocity[from, to) += the curve at each particle's age;
    // nothing without an angularVelocity array.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to) const;
    // rotation += the curve's integral from birth to each particle's age,
    // for every particle of the buffer.
    void UpdateProcedural(const ParticleSystemRuntimeState& state, ParticleBuffer& buffer) const;

    static const char* GetTypeString() { return "RotationModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;  // radians per second over the speed range
    Vector2f range{0.0f, 1.0f};

    RotationBySpeedModule() : ParticleSystemModule(false) {}

    // angularVelocity[from, to) += the curve at each particle's speed
    // mapped from `range`; nothing without an angularVelocity array.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to) const;
    // The range kept open (the upper end moves up).
    void CheckConsistency() { KeepSpeedRangeOpen(range, false); }

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range", kVectorRangeMetaFlag);
    }
};
