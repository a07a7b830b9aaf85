/*
 * Works out how many particles a step emits. CalculateEmission turns the rate into a fractional
 * amount, adds the carry of the previous step, emits the whole part and stores the rest, then adds
 * the bursts whose times fall in the step. An emitter must therefore pass the same accumulator
 * every step, in order of time.
 */
#include "Runtime/Particles/Modules/EmissionModule.h"

#include <algorithm>
#include <cmath>

namespace
{
// The most particles one step asks for. The amount is limited here, as a
// float, because an infinite or NaN rate, velocity or step would make the
// conversion to an integer undefined.
constexpr float kMaxEmissionPerStep = 1073741824.0f;
} // namespace

EmissionCounts EmissionData::CalculateEmission(EmissionAccumulator& accumulator, float prevTime, float time, float dt,
                                               float duration, const Vector3f& emitterVelocity) const
{
    float amount;
    const float p = std::max(prevTime, 0.0f);
    const float q = std::max(time, 0.0f);
    const bool wrapped = q < p;
    // A wrapped step is split at the cycle end: with duration 5, a step from 4.8 to 0.1 at a
    // constant rate of 10 gives 0.1 x 10 + 0.2 x 10 = 3.
    if (m_Type != kEmissionOverTime)
        amount = NonNegativeOrZero(rate.EvaluateMax(time / duration)) * dt * Magnitude(emitterVelocity);
    else if (wrapped)
        amount = q * NonNegativeOrZero(rate.EvaluateMax(q / duration)) +
                 (duration - p) * NonNegativeOrZero(rate.EvaluateMax(1.0f));
    else
        amount = (q - p) * NonNegativeOrZero(rate.EvaluateMax(q / duration));
    amount = amount > 0.0f ? std::min(amount, kMaxEmissionPerStep) : 0.0f;

    accumulator.spacing = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    // An amount of 2.5 with a carry of 0.6 gives 3 particles and carries 0.1.
    const float sum = amount + accumulator.carry;
    const float whole = std::trunc(sum);
    accumulator.carry = sum - whole;

    EmissionCounts counts;
    counts.total = counts.continuous = int64_t(whole);
    if (m_Type != kEmissionOverTime)
        return counts;
    const int bursts = std::min<int>(m_BurstCount, kMaxBursts);
    for (int i = 0; i < bursts; ++i)
    {
        const float t = burstTimes[i];
        // The interval includes its start but not its end, so a burst on the border of two steps
        // fires once, in the later one. The small margin lets a burst set at the cycle end fire in
        // the wrapping step.
        const bool fires = wrapped ? (t >= 0.0f && t < q) || (t >= p && t < duration + 1e-4f) : (t >= p && t < q);
        if (fires)
            counts.total += burstCounts[i];
    }
    return counts;
}

void EmissionModule::CheckConsistency()
{
    rate.SetScalar(NonNegativeOrZero(rate.scalar));
    m_Type = std::clamp<SInt32>(m_Type, kEmissionOverTime, kEmissionOverDistance);
    m_BurstCount = std::min<UInt8>(m_BurstCount, kMaxBursts);
    for (int i = 0; i < m_BurstCount; ++i)
        burstTimes[i] = NonNegativeOrZero(burstTimes[i]);
}
