#pragma once
// ParticleSystemModule: the base of the sixteen modules of a particle
// system, which only holds whether the module is switched on. Every other
// module operation is a plain call made by the particle system. Also the
// small routines the modules share: the conversion between a module's space
// and the simulation space (vectors and displacement boxes), and keeping a
// speed range open and mapping it onto a curve's time.
//
// Threading: a module belongs to one particle system (one thread at a time).

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector2.h"

class MinMaxAABB;

// The meta flag of the speed ranges' nodes in the type tree.
inline constexpr unsigned kVectorRangeMetaFlag = 0x200000;

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool on) : enabled(on) {}
    virtual ~ParticleSystemModule() = default;

    bool enabled;

protected:
    // The start of every module's record: "enabled", aligned.
    template<class TransferFunction>
    void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }
};

// x within [low, high]; NaN gives low (stored values are clamped with these).
inline float ClampOrLow(float x, float low, float high)
{
    return x > low ? (x < high ? x : high) : low;
}
// x when above 0, else 0 (NaN too).
inline float NonNegativeOrZero(float x)
{
    return x > 0.0f ? x : 0.0f;
}

// The matrix that carries a module's values into the simulation space:
// when exactly one of the two is in world space, `localToWorld` (a world
// system, local values) or its affine inverse (a local system, world
// values), with true; the identity and false when the spaces agree.
bool GetModuleSpaceTransform(Matrix4x4f& out, bool systemInWorldSpace, bool moduleInWorldSpace,
                             const Matrix4x4f& localToWorld);
// Both directions: into the simulation space and back (identity both when
// the spaces agree).
bool GetModuleSpaceTransforms(Matrix4x4f& toSystem, Matrix4x4f& toModule, bool systemInWorldSpace,
                              bool moduleInWorldSpace, const Matrix4x4f& localToWorld);

// A displacement box of a world-space module as a box in the emitter's
// frame: around its corners turned by the inverse of localToWorld, the
// translation left out.
void TurnBoxIntoLocalFrame(MinMaxAABB& box, const Matrix4x4f& localToWorld);

// Keeps a stored speed range at least max(0.001, one float step) wide by
// moving one end (the lower one down, or the upper one up), computed in
// double so that large ranges still widen; a range with a non-finite end
// becomes (0, 1). Afterwards the speed mapping below is finite.
void KeepSpeedRangeOpen(Vector2f& range, bool moveLower);

// A speed s maps to the curve time s x scale + offset, with scale = 1 / (hi -
// lo) and offset = -lo x scale (in double, then float); the third value is 1.
struct SpeedMapping
{
    float scale;
    float offset;
    float one;
};
SpeedMapping SpeedRangeToScaleOffset(const Vector2f& range);
