/*
 * Adds a curve-driven spin to particles, from their age or from their speed. Both Update methods
 * pass the curve, a salt and a parameter functor to one shared loop that adds into
 * angularVelocity, so their contributions stack. UpdateProcedural instead integrates the curve
 * from birth and adds the resulting angle to rotation.
 */
#include "Runtime/Particles/Modules/RotationModules.h"

#include "Runtime/Particles/Modules/ModuleCurves.h"
#include "Runtime/Particles/ParticleBuffer.h"

using namespace ParticleCurves;

namespace RotationModuleDetail
{
// angularVelocity[from, to) += value at parameter(i).
template<class Parameter>
void AddAngularVelocity(const MinMaxCurve& curve, ParticleBuffer& buffer, size_t from, size_t to, uint32_t salt,
                        Parameter parameter)
{
    if (!buffer.usesAngularVelocity)
        return;
    WithCurveEvaluator(curve, [&](const auto& value) {
        const uint32_t* seed = buffer.randomSeed.data();
        float* angular = buffer.angularVelocity.data();
        for (size_t i = from; i < to; ++i)
        {
            // The random value comes from the particle's stored seed and the module's salt, not a
            // running generator, so it does not depend on the order or range of particles updated.
            const float r = value.UsesRandom() ? ParticleRandomValue(seed[i], salt) : 1.0f;
            angular[i] += value(parameter(i), r);
        }
    });
}
} // namespace RotationModuleDetail

void RotationModule::Update(const ParticleSystemSettings&, const ParticleSystemRuntimeState&, ParticleBuffer& buffer,
                            size_t from, size_t to) const
{
    RotationModuleDetail::AddAngularVelocity(curve, buffer, from, to, kRotationRandomSalt, AgeParameter(buffer));
}

void RotationModule::UpdateProcedural(const ParticleSystemRuntimeState&, ParticleBuffer& buffer) const
{
    const MinMaxCurve* curves[1] = {&curve};
    WithIntegratedBounds(curves, 1, [&](const auto* bounds) {
        const size_t count = buffer.GetParticleCount();
        for (size_t i = 0; i < count; ++i)
        {
            const float r = ParticleRandomValue(buffer.randomSeed[i], kRotationRandomSalt);
            // The integral runs over normalized age, so the lifetime turns it into radians. At a
            // constant 2 rad/s, a 4 s lifetime and 50 percent age, the integral is 1 and the turn
            // is 4 radians.
            const float t = 1.0f / buffer.invStartLifetime[i];
            buffer.rotation[i] += t * bounds[0].Integral(buffer.agePercent[i] * 0.01f, r);
        }
    });
}

void RotationBySpeedModule::Update(const ParticleSystemSettings&, const ParticleSystemRuntimeState&,
                                   ParticleBuffer& buffer, size_t from, size_t to) const
{
    RotationModuleDetail::AddAngularVelocity(curve, buffer, from, to, kRotationBySpeedRandomSalt,
                                             SpeedRangeParameter(buffer, range));
}
