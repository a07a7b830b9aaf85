// Simulating ahead: Simulate and the prewarm set-up, the procedural mode
// (emission steps recorded and particles rebuilt from them) and the sleep
// of an unseen procedural system.
#include <algorithm>
#include <cmath>

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Particles/ParticleSystem.h"

const char* const ParticleSystem::kPrewarmPrecisionError =
    "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";

namespace
{
// The prewarm's emission phase only settles the carry of the emission; a
// longer history than this many fixed steps changes nothing that shows.
constexpr double kMaxPrewarmEmissionSteps = 65536.0;

double CurrentTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetCurTime() : 0.0;
}
} // namespace

// Splits the time to reach in two: a history replayed only for its emission carry, and a last
// stretch, as long as the longest lifetime, returned in simulateTime for the caller to step
// through. With time 10, lifetime 3 and a step that divides 10, start is 7 and simulateTime 3. On
// false the caller must stop and clear the system.
bool ParticleSystem::PreparePrewarm(float time, float& simulateTime)
{
    const float f = ComputeStepSize(true, 0.0f);
    const float lifetime = m_InitialModule.startLifetime.GetMax();
    const float length = m_Settings.lengthInSec;
    // An infinite lifetime or time has no prewarm; reject it before any loop.
    if (!std::isfinite(lifetime) || !std::isfinite(time))
    {
        ObjectLogError(kPrewarmPrecisionError, GetInstanceID());
        return false;
    }
    if (!m_Settings.looping && lifetime + length < time)
        return false;

    const float longest =
        m_SubModule.enabled ? std::max(lifetime, GetLongestSubEmitterLifetime(lifetime)) : lifetime;
    const float e = std::fmod(time, f);
    float start = time - longest - e;
    simulateTime = e + longest;
    if (!m_Settings.prewarm)
    {
        // Without prewarm nothing exists before time 0: time 2 with lifetime 3 gives start 0 and
        // simulateTime 2, not -1 and 3.
        start = std::max(start, 0.0f);
        simulateTime = std::min(e + longest, time);
    }
    const float sign = start < 0.0f ? -1.0f : 1.0f;
    const float unwrapped = start;
    if (start < 0.0f)
    {
        // As many whole cycles added as bring the start to 0 or beyond.
        const float r = std::fmod(start, length);
        // With length 5, a start of -7 leaves r = -2 and becomes 3; an exact multiple such as -10
        // becomes 0.
        start = r < 0.0f ? r + length : 0.0f;
    }
    m_State.timeInCycle = std::fmod(start, length);
    // The loop below runs from start to span, so it covers the absolute value of the unwrapped
    // start: -1 wrapped to 4 gives a span of 5 and one second of emission.
    const float span = std::fabs(unwrapped) + start;
    // Once adding a step no longer changes the float, the loop below could not end. The negated
    // comparisons turn down NaN as well.
    if (!(span + f > span) || !(start + f > start))
    {
        ObjectLogError(kPrewarmPrecisionError, GetInstanceID());
        return false;
    }

    EmissionAccumulator pair;
    if (start + 1e-4f < span)
    {
        const double steps = std::ceil((double(span) - 1e-4 - double(start)) / f);
        if (steps > kMaxPrewarmEmissionSteps)
            start = float(double(start) + (steps - kMaxPrewarmEmissionSteps) * f);
        do
        {
            if (m_EmissionModule.enabled)
                m_EmissionModule.CalculateEmission(pair, std::fmod(start, length), std::fmod(start + f, length), f,
                                                   length, Vector3f::zero);
            start += f;
        } while (start + 1e-4f < span);
    }
    // A start before 0 mirrors the carry: 0.25 becomes 0.7501 instead of 0.2501.
    m_State.emitCarry = (sign > 0.0f ? pair.carry : 1.0f - pair.carry) + 1e-4f;
    return true;
}

// Without restart the system advances from its present state; with it, the seeds are reset and the
// state at the given time is built afresh. SimulateSteps leaves the system not playing and
// unlisted, so a caller that wants it to run on calls Play afterwards, as Uncull does.
void ParticleSystem::Simulate(float time, bool restart)
{
    ParticleSystemRuntimeState& s = m_State;
    if (!restart)
    {
        s.playing = true;
        SimulateSteps(time, false);
        return;
    }
    m_InitialModule.ResetSeed(m_Settings);
    m_ShapeModule.ResetSeed(m_Settings);
    s.needRestart = s.stopEmitting = true;
    Clear(true);
    Play(false);
    ApplyStartDelay(s.startDelayRemaining, time);
    float simulateTime = 0.0f;
    if (!PreparePrewarm(time, simulateTime))
    {
        s.needRestart = s.stopEmitting = true;
        Clear(true);
        return;
    }
    SimulateSteps(simulateTime, IsProcedural());
}

void ParticleSystem::SimulateSteps(float time, bool procedural)
{
    m_State.inThreadedUpdate = false;
    PreUpdate(true, time);
    Update(m_Particles, true, procedural, 0, time);
    PostUpdate(true);
    m_State.playing = false;
    m_State.needRestart = false;
    RemoveFromManager();
}

// Cuts the new batch so that all batches together stay within the capacity: with 100 allowed and
// 90 recorded, a total of 25 stores a count of 10. A full record adds nothing.
void ParticleSystem::AddEmissionBatch(int64_t numContinuous, int64_t total, float time, float dt)
{
    auto& batches = m_State.emissionBatches;
    int64_t sum = 0;
    for (const EmissionBatch& batch : batches)
        sum += batch.count;
    const int64_t emitted = int64_t(EmissionWithinEngineLimit(uint64_t(std::max<int64_t>(total, 0))));
    const int64_t target = std::min<int64_t>(int64_t(CapacityWithinEngineLimit()), emitted + sum);
    if (target <= sum)
        return;
    EmissionBatch batch;
    batch.time = time;
    batch.carry = m_State.emitCarry;
    batch.spacing = m_State.emitSpacing * dt;
    batch.count = int32_t(target - sum);
    batch.continuousCount = numContinuous;
    batches.push_back(batch);
}

void ParticleSystem::GenerateProceduralParticles(ParticleBuffer& buffer)
{
    buffer.SetSize(0);
    auto& batches = m_State.emissionBatches;
    const float length = m_Settings.lengthInSec;
    for (size_t i = 0; i < batches.size();)
    {
        const EmissionBatch batch = batches[i];
        const size_t first = buffer.GetParticleCount();
        m_InitialModule.StartFromBatch(m_Settings, m_State, buffer, batch);
        const size_t count = buffer.GetParticleCount();
        if (count == first)
        {
            // Every particle of the batch has died: the last batch takes its place.
            batches[i] = batches.back();
            batches.pop_back();
            continue;
        }
        if (m_ShapeModule.enabled)
            m_ShapeModule.Start(m_Settings, m_State, buffer, EmissionMatrix(), first);
        const Vector3f gravity = m_InitialModule.GetGravity(m_Settings, m_State);
        const float x = batch.time / length;
        for (size_t j = first; j < count; ++j)
        {
            const int64_t b = int64_t(j - first);
            Vector3f& velocity = buffer.velocity[j];
            velocity *= m_InitialModule.StartSpeed(x, buffer.randomSeed[j]);
            const float age = batch.AgeOf(b);
            // The motion is solved in one go from the age: velocity 2, gravity -10 and age 0.5
            // move the particle by 1 - 1.25 = -0.25 and leave velocity -3. The position comes
            // first because it needs the velocity before gravity.
            buffer.position[j] += velocity * age + gravity * (0.5f * age * age);
            velocity += gravity * age;
        }
        ++i;
    }
    if (m_RotationModule.enabled)
        m_RotationModule.UpdateProcedural(m_State, buffer);
    if (m_VelocityModule.enabled)
        m_VelocityModule.UpdateProcedural(m_Settings, m_State, buffer);
    if (m_ForceModule.enabled)
        m_ForceModule.UpdateProcedural(m_Settings, m_State, buffer);
}

void ParticleSystem::Cull()
{
    if (!IsInPlayMode())
        return;
    m_State.culled = true;
    Clear(false);
    m_State.cullTime = CurrentTime();
    RemoveFromManager();
}

void ParticleSystem::Uncull()
{
    ParticleSystemRuntimeState& s = m_State;
    if (!s.culled)
        return;
    s.culled = false;
    if (s.stopEmitting || !s.playing || !IsInPlayMode())
        return;
    const double elapsed = CurrentTime() - s.cullTime;
    const float length = m_Settings.lengthInSec;
    // With length 5, lifetime 2 and a cull at 4 seconds, an absence of 4 seconds gives 8 > 7, so
    // the system ends here.
    if (!m_Settings.looping && elapsed + s.timeInCycle > length + m_InitialModule.startLifetime.scalar)
    {
        // The one-shot would have finished meanwhile.
        s.needRestart = s.stopEmitting = true;
        Clear(true);
        return;
    }
    // The target is the whole playing time: two loops of length 5, 1 second into the cycle and 3
    // seconds unseen make 14. It is computed before Simulate resets the state it is read from.
    Simulate(float(elapsed + double(s.loopCount) * length + s.timeInCycle), true);
    Play(true);
}
