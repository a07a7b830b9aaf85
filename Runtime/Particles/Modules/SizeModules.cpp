/*
 * Multiplies a caller's array of sizes by one curve factor per particle. Both Evaluate methods run
 * the same loop and differ in the curve's input, age or speed, and in the salt, which gives each
 * module its own draw from the one particle seed.
 */
#include "Runtime/Particles/Modules/SizeModules.h"

#include "Runtime/Particles/Modules/ModuleCurves.h"
#include "Runtime/Particles/ParticleBuffer.h"

using namespace ParticleCurves;

namespace SizeModuleDetail
{
// sizes[from, to) x= max(value at parameter(i), 0).
template<class Parameter>
void ScaleSizes(const MinMaxCurve& curve, const ParticleBuffer& buffer, float* sizes, size_t from, size_t to,
                uint32_t salt, Parameter parameter)
{
    WithCurveEvaluator(curve, [&](const auto& value) {
        const uint32_t* seed = buffer.randomSeed.data();
        for (size_t i = from; i < to; ++i)
        {
            // The draw takes only seed and salt, not the time. Evaluators that use no random
            // factor skip it and get 1.
            const float r = value.UsesRandom() ? ParticleRandomValue(seed[i], salt) : 1.0f;
            sizes[i] *= NonNegativeOrZero(value(parameter(i), r));
        }
    });
}
} // namespace SizeModuleDetail

void SizeModule::Evaluate(const ParticleBuffer& buffer, float* sizes, size_t from, size_t to) const
{
    SizeModuleDetail::ScaleSizes(curve, buffer, sizes, from, to, kSizeRandomSalt, AgeParameter(buffer));
}

void SizeBySpeedModule::Evaluate(const ParticleBuffer& buffer, float* sizes, size_t from, size_t to) const
{
    SizeModuleDetail::ScaleSizes(curve, buffer, sizes, from, to, kSizeBySpeedRandomSalt,
                                 SpeedRangeParameter(buffer, range));
}
