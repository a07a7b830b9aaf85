/*
 * Adds a curve-driven velocity to particles, either step by step or in closed form. Update only
 * accumulates into the animated velocity and leaves positions to a later integration, while
 * UpdateProcedural also moves the positions itself, by the curve's integral from birth. Both first
 * settle whether the curve's axes differ from simulation space and convert each vector if so. The
 * bounds method uses the curves' extremes in place of single particles.
 */
#include "Runtime/Particles/Modules/VelocityModule.h"

#include <algorithm>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Particles/Modules/ModuleCurves.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

using namespace ParticleCurves;

namespace VelocityModuleDetail
{
template<class Evaluator>
void AddVelocity(const Evaluator& velocity, ParticleBuffer& buffer, size_t from, size_t to,
                 const Matrix4x4f* convert)
{
    const float* age = buffer.agePercent.data();
    const uint32_t* seed = buffer.randomSeed.data();
    // Has to precede the writes: otherwise ClearAnimatedVelocity could still take these entries
    // for zero and skip them, and this step's velocity would leak into the next.
    buffer.MarkAnimatedVelocityWritten(from);
    Vector3f* animated = buffer.animatedVelocity.data();
    for (size_t i = from; i < to; ++i)
    {
        float r[3];
        FactorsFor(velocity, seed[i], kVelocityRandomSalt, r);
        const Vector3f v = velocity(age[i] * 0.01f, r);
        animated[i] += convert ? convert->MultiplyVector3(v) : v;
    }
}
} // namespace VelocityModuleDetail

void VelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                            ParticleBuffer& buffer, size_t from, size_t to) const
{
    Matrix4x4f m;
    // The matrix is read only when this returns true; otherwise the null pointer passed below
    // skips the multiplication.
    const bool convert = GetModuleSpaceTransform(m, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
    WithTripleEvaluator(x, y, z, [&](const auto& velocity) {
        VelocityModuleDetail::AddVelocity(velocity, buffer, from, to, convert ? &m : nullptr);
    });
}

void VelocityModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                                      ParticleBuffer& buffer) const
{
    Matrix4x4f m;
    const bool convert = GetModuleSpaceTransform(m, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    buffer.MarkAnimatedVelocityWritten(0);
    WithIntegratedBounds(curves, 3, [&](const auto* bounds) {
        const size_t count = buffer.GetParticleCount();
        for (size_t i = 0; i < count; ++i)
        {
            float r[3];
            // One set of factors feeds both the velocity and the displacement, so a particle's
            // reported velocity belongs to the path it is moved along.
            DrawFactors(buffer.randomSeed[i], kVelocityRandomSalt, r);
            const float a = buffer.agePercent[i] * 0.01f;
            // The integral runs over normalized age, so the lifetime in seconds scales it to a
            // distance. A constant curve of 2 with a lifetime of 4 at age 50 integrates to 1 and
            // moves the particle by 4.
            const float t = 1.0f / buffer.invStartLifetime[i];
            Vector3f value(CurveValue(x, a, r[0]), CurveValue(y, a, r[1]), CurveValue(z, a, r[2]));
            Vector3f moved(bounds[0].Integral(a, r[0]), bounds[1].Integral(a, r[1]), bounds[2].Integral(a, r[2]));
            moved *= t;
            if (convert)
            {
                value = m.MultiplyVector3(value);
                moved = m.MultiplyVector3(moved);
            }
            buffer.position[i] += moved;
            buffer.animatedVelocity[i] += value;
        }
    });
}

void VelocityModule::CalculateProceduralBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float lifetime) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c)
    {
        // Values from 1 to 3 over 2 seconds give the axis 0 to 6, not 2 to 6.
        float minimum, maximum;
        GetValueRange(*curves[c], minimum, maximum);
        // A particle at birth has not moved yet: the box holds 0.
        box.m_Min[c] = std::min(minimum * lifetime, 0.0f);
        box.m_Max[c] = std::max(maximum * lifetime, 0.0f);
    }
    if (inWorldSpace)
        TurnBoxIntoLocalFrame(box, localToWorld);
}
