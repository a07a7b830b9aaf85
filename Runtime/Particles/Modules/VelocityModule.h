#pragma once
// VelocityModule: a velocity over each particle's normalized age, added to
// its animated velocity in every step, in world or the emitter's local
// axes; for procedural systems the closed-form displacement, and the box
// that displacement adds to the procedural bounds.
//
// Threading: the system's update (possibly a job); touches only its buffer.

#include <cstddef>
#include <cstdint>

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class MinMaxAABB;
class ParticleBuffer;
struct ParticleSystemRuntimeState;
struct ParticleSystemSettings;

inline constexpr uint32_t kVelocityRandomSalt = 0xE0FBD834u;

class VelocityModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;

    VelocityModule() : ParticleSystemModule(false) {}

    // animatedVelocity[from, to) += the velocity at each particle's age, in
    // simulation space.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to) const;
    // Every particle of the buffer: position += the displacement from birth
    // to its age, animatedVelocity += the velocity at its age.
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                          ParticleBuffer& buffer) const;
    // The displacement box within `lifetime` seconds, in the emitter's frame.
    void CalculateProceduralBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float lifetime) const;

    static const char* GetTypeString() { return "VelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
};
