#pragma once
// The modules that change particle velocities by force: a force over each
// particle's life (ForceModule), the scene's wind zones (ExternalForcesModule)
// and a speed limit that damps what exceeds it (ClampVelocityModule). Each
// runs in the particle update pass over [from, to) with the step dt, in
// the order force, external forces, velocity limit; the force module also
// has a closed form for procedural systems and their bounds.
//
// Threading: the updates run in the system's update (possibly a job) and
// touch only that system; PrepareWindZones reads the wind module's list on
// the main thread before the update.

#include <cstddef>

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class MinMaxAABB;
class ParticleBuffer;
struct ParticleSystemRuntimeState;
struct ParticleSystemSettings;

// Salts of the modules' per-particle random factors.
inline constexpr uint32_t kForceRandomSalt = 0x12460F3Bu;
inline constexpr uint32_t kClampVelocityRandomSalt = 0x13371337u;

class ForceModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z;  // acceleration over normalized age
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    XorShiftRandom random;  // for randomizePerFrame; never reseeded

    ForceModule() : ParticleSystemModule(false) {}

    // velocity += the force at each particle's age x dt, in simulation space.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to, float dt);
    // Every particle of the buffer gets the force's effect from birth to its
    // age in closed form (position and velocity); per-particle factors always.
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                          ParticleBuffer& buffer) const;
    // The displacement the force can cause within `lifetime` seconds, in the
    // emitter's local frame.
    void CalculateBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float lifetime) const;

    static const char* GetTypeString() { return "ForceModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    float multiplier = 1.0f;  // scales every wind zone's strength

    ExternalForcesModule() : ParticleSystemModule(false) {}

    // The state's wind-zone list from the wind module's zones, with their
    // strength at the time since the level was loaded.
    void PrepareWindZones(const ParticleSystemSettings& settings, ParticleSystemRuntimeState& state) const;
    static void ReleaseWindZones(ParticleSystemRuntimeState& state);
    // velocity += each zone's wind x dt: directional zones everywhere,
    // spherical ones (when they reach the system's bounds) outward from
    // their centre, fading to 0 at the radius.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to, float dt) const;

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
};

class ClampVelocityModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z;   // limits along the axes (separateAxis)
    MinMaxCurve magnitude; // speed limit
    bool inWorldSpace = false;
    bool separateAxis = false;
    float dampen = 1.0f;   // part of the excess removed per 1/30 s, 0..1

    ClampVelocityModule() : ParticleSystemModule(false) {}

    // dampen into 0..1, the limits' scalars >= 0 (fast forms rebuilt).
    void CheckConsistency();
    // The total velocity (velocity + animated) of each particle over its
    // limit loses part of the excess (all of it with dampen 1, per 1/30 s);
    // the change goes into velocity.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to, float dt) const;

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    // The two flags are stored in the other order than declared.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
};
