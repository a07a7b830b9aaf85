// The frame update of a particle system: preparation, the step loop,
// emission with the pre-simulation of new particles, ageing, killing,
// integration and bounds.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Particles/ParticleArrayKernels.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// The fixed step when no time manager is loaded.
constexpr float kDefaultFixedDeltaTime = 0.02f;
// Shorter steps change nothing.
constexpr float kMinStep = 1e-5f;
// Backlogs up to this many seconds (or a few cycles and a lifetime beyond
// it) are worked off step by step; longer ones lose whole cycles first.
constexpr double kBacklogFoldFloor = 2000.0;
// Death sub-emitters fire as if the target had run this long.
constexpr float kDeathEmissionTime = 1e-4f;

// Adding 63 and clearing the low six bits rounds up to a multiple of 64: 0 stays 0, 64 stays 64
// and 65 becomes 128.
size_t RoundUpTo64(size_t n)
{
    return (n + 63) & ~size_t(63);
}

// Stretched quads reach back from each moving particle to its tail.
void EncapsulateStretchedTails(const ParticleBuffer& buffer, const ParticleSystemRenderer& renderer, MinMaxAABB& box)
{
    const ParticleQuadSettings& quads = renderer.GetQuadSettings();
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        // The velocity that counts is the stored one plus the animated one, the same sum that
        // moves the particle.
        const Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
        const float speedSquared = SqrMagnitude(v);
        // A nearly still particle has no usable direction, and the division by its speed would
        // blow up, so only its position counts. Otherwise the tail is speed * velocityScale +
        // lengthScale * size long: at speed 2 with scales 0.1 and 2 and size 0.5 it reaches 0.2 +
        // 1 = 1.2 units back.
        if (speedSquared > 1e-5f)
            box.Encapsulate(buffer.position[i] -
                            v * (quads.velocityScale + quads.lengthScale * buffer.size[i] / std::sqrt(speedSquared)));
    }
}
} // namespace

// Fixed stepping ignores dt, and time shorter than a step waits in accumulatedTime. Otherwise a
// long frame is split into equal parts no longer than kMaxStep: 2.5 times kMaxStep becomes three
// steps of about 0.83 times kMaxStep, so the step loop can use up the frame without a short
// remainder.
float ParticleSystem::ComputeStepSize(bool fixedStep, float dt)
{
    if (fixedStep)
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time ? time->GetFixedDeltaTime() : kDefaultFixedDeltaTime;
    }
    if (dt > kMaxStep)
        return dt / std::ceil(dt / kMaxStep);
    return dt;
}

// Trades accuracy for speed while much time is waiting. With a cycle of 20 s and 2000 s waiting,
// steps of 10 s run down to 1000 s, steps of 1 s down to 100 s, and the normal step does the rest.
// The long steps never exceed a cycle, because AdvanceCycleTime takes off at most one cycle per
// call.
float ParticleSystem::BacklogStepLength(float accumulated, float lengthInSec, float step)
{
    if (accumulated > 1000.0f)
        return std::min(lengthInSec, 10.0f);
    if (accumulated > 100.0f)
        return std::min(lengthInSec, 1.0f);
    return step;
}

// The delay eats waiting time before the simulation sees it. With 0.5 s of delay and 0.2 s
// waiting, 0.3 s of delay remain and no time; when 0.4 s come next, the delay ends and 0.1 s is
// left to simulate.
void ParticleSystem::ApplyStartDelay(float& delay, float& time)
{
    if (!(delay > 0.0f))
        return;
    const float x = delay - time;
    time = x > 0.0f ? 0.0f : -x;
    delay = std::max(x, 0.0f);
}

void ParticleSystem::AdvanceCycleTime(float dt)
{
    ParticleSystemRuntimeState& s = m_State;
    s.timeInCycle += dt;
    // Requests already queued when a step begins grow older by that step, so each knows how much
    // simulated time has passed since it was queued.
    for (SubEmitterRequest& request : m_SubEmitterRequests)
        request.timePassed += dt;
    if (!m_Settings.looping)
    {
        // A one-shot stops exactly at the end of its cycle, which is what AdvanceSimulation tests
        // for to end the emission.
        s.timeInCycle = std::min(s.timeInCycle, m_Settings.lengthInSec);
    }
    else if (s.timeInCycle > m_Settings.lengthInSec)
    {
        // The overshoot is kept, so the phase does not drift: 4.99 s plus a step of 0.02 s in a 5
        // s cycle gives 0.01 s.
        s.timeInCycle -= m_Settings.lengthInSec;
        // Counted up to the largest count (an immense speed gets there).
        if (s.loopCount < INT32_MAX)
            s.loopCount += 1;
    }
}

// Main-thread half that runs before Update: it takes what the steps need from the scene
// (transform, wind zones, sub-emitter snapshots) into the runtime state, so that an update job can
// work from there.
void ParticleSystem::PreUpdate(bool fixedStep, float dt)
{
    ParticleSystemRuntimeState& s = m_State;
    // Taken before the matrix is overwritten below; the emitter's velocity is the difference
    // between the two positions.
    Vector3f previous = s.localToWorld.GetPosition();
    if (auto* transform = GetGameObject() ? static_cast<Transform*>(GetGameObject()->QueryTransform()) : nullptr)
    {
        s.localToWorld = transform->GetLocalToWorldMatrixNoScale();
        s.localToWorld.InvertAffine(s.worldToLocal);
        s.emitterScale = transform->GetWorldScaleLossy();
    }
    const Vector3f current = s.localToWorld.GetPosition();
    if (s.firstUpdate)
    {
        // Without an earlier frame there is no movement to measure, so the first update yields a
        // velocity of zero rather than a jump from the old matrix.
        previous = current;
        // A prewarmed start begins without the delay, and so does a system
        // that a catch-up simulation has already carried past its start (it
        // would stand still for the delay each time it is seen again).
        if (!m_Settings.prewarm && s.needRestart)
            s.startDelayRemaining = m_Settings.startDelay;
        s.firstUpdate = false;
    }
    // A tiny dt would turn a small movement into a huge velocity, so the last value stays then,
    // and also while the system is not playing.
    if (dt > 1e-4f && s.playing)
        s.emitterVelocity = m_Settings.moveWithTransform ? Vector3f::zero : (current - previous) / dt;
    // Particles staged since the last update join before the axis and angular velocity arrays are
    // ensured, so these cover them too.
    MergeStagingParticles();
    if (const ParticleSystemRenderer* renderer = GetRenderer(); renderer && renderer->GetRenderMode() == kParticleRenderMesh)
        renderer->EnsureAxisOfRotation(*this);
    if (m_RotationModule.enabled || m_RotationBySpeedModule.enabled)
        EnsureAngularVelocity();

    // Sub-emitters: the birth accumulators, the frame's snapshots and, for
    // an update job, room for its requests (reserved here: the job never
    // allocates for them).
    const int births = m_SubModule.GetSubEmitterCount(SubModule::kBirth, this);
    if (births > 0 && m_SubModule.enabled)
    {
        // Both buffers get the same number of accumulators, since merging copies them from the
        // staging buffer to the main one.
        m_Particles.SetNumEmitAccumulators(births);
        m_Staging.SetNumEmitAccumulators(births);
    }
    if (m_CollisionModule.enabled)
        m_CollisionModule.PrepareFrame(m_Settings.moveWithTransform, s.worldToLocal);
    if (m_ExternalForcesModule.enabled)
        m_ExternalForcesModule.PrepareWindZones(m_Settings, s);
    // The snapshot total has to be known before the request list is sized from it.
    const size_t total = PrepareSubEmitters();
    m_SubEmitterRequests.clear();
    m_SubEmitterRequestCapacity = 0;
    if (s.inThreadedUpdate && total > 0)
    {
        const int64_t capacity = EstimateSubEmitterRequests(fixedStep, dt) * int64_t(total);
        // The estimate is multiplied in 64 bits and then held to 0 .. 1024. Outside a job the
        // capacity stays 0 and nothing is reserved.
        m_SubEmitterRequestCapacity = size_t(std::clamp<int64_t>(capacity, 0, 1024));
        m_SubEmitterRequests.reserve(m_SubEmitterRequestCapacity);
    }
}

// Counterpart of PreUpdate, to run once Update has finished. Queued requests are handled first,
// while the frame's snapshots still exist; then the frame's data is released, staged particles are
// merged and the renderer gets its new box.
void ParticleSystem::PostUpdate(bool fixedStep)
{
    if (!m_SubEmitterRequests.empty())
        ProcessSubEmitterRequests();
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    for (std::vector<SubEmitterSnapshot>& list : m_SubEmitters)
        std::vector<SubEmitterSnapshot>().swap(list);
    std::vector<SubEmitterRequest>().swap(m_SubEmitterRequests);
    m_SubEmitterRequestCapacity = 0;
    m_CollisionModule.ReleaseFrame();
    ExternalForcesModule::ReleaseWindZones(m_State);
    MergeStagingParticles();
    if (ParticleSystemRenderer* renderer = GetRenderer())
    {
        AABB box;
        renderer->ComputeCombinedBounds(*this, box);
        renderer->SetLocalAABB(box);
    }
}

// Appends the staged particles behind the live ones and empties the staging buffer, so a second
// call adds nothing. The main buffer must grow before the copy, which writes from index n onwards.
void ParticleSystem::MergeStagingParticles()
{
    const size_t staged = m_Staging.GetParticleCount();
    if (staged == 0)
        return;
    const size_t n = m_Particles.GetParticleCount();
    m_Particles.SetSize(n + staged);
    m_Particles.CopyFrom(m_Staging, n, m_Particles.usesAxisOfRotation, m_Particles.numEmitAccumulators > 0);
    m_Staging.SetSize(0);
}

void ParticleSystem::Update(ParticleBuffer& buffer, bool fixedStep, bool procedural, int64_t budget, float dt)
{
    ParticleSystemRuntimeState& s = m_State;
    s.collisionBudget = budget;
    s.lastUpdateSteps = 0;
    const float scaled = std::max(m_Settings.speed, 0.0f) * dt;
    const float step = ComputeStepSize(fixedStep, scaled);
    // Written as a negation so that a NaN step also returns. Nothing changes in that case, not
    // even the bounds; a speed of 0 without fixed stepping ends here.
    if (!(step >= kMinStep))
        return;
    if (s.playing)
    {
        s.accumulatedTime += scaled;
        if (m_EmissionModule.m_Type == kEmissionOverDistance && !s.stopEmitting)
        {
            // Emission by distance runs once per frame over the whole frame.
            float end = s.accumulatedTime + s.timeInCycle;
            // The end of the frame as a cycle time: a looping system wraps, a one-shot stops at
            // its length. Waiting time of 0.5 s at 4.8 s in a 5 s cycle gives 0.3 s when looping
            // and 5 s otherwise.
            end = m_Settings.looping ? std::fmod(end, m_Settings.lengthInSec) : std::min(m_Settings.lengthInSec, end);
            EmissionCounts counts;
            if (m_EmissionModule.enabled)
            {
                // The module works on a copy of the two accumulator values. They are written back
                // so that the fraction of a particle left over here counts towards the next
                // emission.
                EmissionAccumulator pair{s.emitSpacing, s.emitCarry};
                counts = m_EmissionModule.CalculateEmission(pair, s.timeInCycle, end, scaled, m_Settings.lengthInSec,
                                                            s.emitterVelocity);
                s.emitSpacing = pair.spacing;
                s.emitCarry = pair.carry;
            }
            EmitFromRate(buffer, counts.continuous, counts.total, end, scaled, 0.0f);
        }
        AdvanceSimulation(buffer, procedural, step);
        // The steps only aged and recorded batches, so the particles are rebuilt from them once,
        // after the last step.
        if (procedural)
            GenerateProceduralParticles(buffer);
    }
    // Also reached when the system is not playing, so particles changed from elsewhere still get a
    // matching box.
    UpdateBounds(buffer);
}

// Shortens a very long backlog without changing where the cycle ends up. With a 5 s cycle, a
// lifetime of 5 s and 2012 s waiting, keep is 2000 s, the excess 12 s and the phase 2 s: 1997 s
// remain, and the 15 s removed are counted as 3 loops.
void ParticleSystem::FoldBacklog()
{
    ParticleSystemRuntimeState& s = m_State;
    // Nothing to fold up to the floor (the lifetime's range is not needed).
    if (!(double(s.accumulatedTime) > kBacklogFoldFloor))
        return;
    const double length = m_Settings.lengthInSec;
    // Particles emitted earlier than this before the end are all gone; the
    // floor leaves the long steps of a large backlog as they are.
    const double lifetime = std::max(double(m_InitialModule.startLifetime.GetMax()), 0.0);
    const double keep = std::max(lifetime + 2.0 * length, kBacklogFoldFloor);
    const double backlog = s.accumulatedTime;
    if (!(backlog > keep) || !std::isfinite(lifetime))
        return;
    if (!m_Settings.looping || !std::isfinite(backlog))
    {
        // A one-shot is over once its cycle has ended and every particle
        // died; an endless backlog has no phase to keep.
        s.accumulatedTime = float(keep);
        return;
    }
    // Whole cycles leave, so the phase within the cycle stays (fmod is exact).
    const double excess = backlog - keep;
    const double phase = std::fmod(excess, length);
    const double cycles = (excess - phase) / length + 1.0;
    s.accumulatedTime = float(keep + phase - length);
    // Limited to the room left below INT32_MAX, so the count stops there instead of overflowing.
    s.loopCount += int32_t(std::min(cycles, double(INT32_MAX - s.loopCount)));
}

void ParticleSystem::AdvanceSimulation(ParticleBuffer& buffer, bool procedural, float dt)
{
    ParticleSystemRuntimeState& s = m_State;
    const float length = m_Settings.lengthInSec;
    // The delay goes first, so that folding and stepping only see time in which the system really
    // runs.
    ApplyStartDelay(s.startDelayRemaining, s.accumulatedTime);
    FoldBacklog();
    float stepLength = dt;
    // The step limit bounds the work of one update. Time not reached stays in accumulatedTime for
    // the next one.
    while (s.accumulatedTime >= stepLength && s.lastUpdateSteps < kMaxStepsPerUpdate)
    {
        stepLength = BacklogStepLength(s.accumulatedTime, length, dt);
        // The emission covers the span from before to after. In a looping system after can be the
        // smaller value, when the step crossed the end of the cycle.
        const float before = s.timeInCycle;
        AdvanceCycleTime(stepLength);
        const float after = s.timeInCycle;
        // Steps still to come after this one: 0.1 s waiting with steps of 0.02 s gives 4.
        // StartParticles uses it to place new particles where the emitter was at that earlier
        // moment.
        const float extraSteps = std::max(s.accumulatedTime / stepLength - 1.0f, 0.0f);
        // The step that reaches the end of a one-shot cycle emits nothing.
        if (after >= length && !m_Settings.looping)
            s.needRestart = s.stopEmitting = true;

        // Existing particles or batches are aged before this step's emission. New particles get
        // just their own share of the step in StartParticles and would otherwise live it twice.
        if (procedural)
        {
            for (EmissionBatch& batch : s.emissionBatches)
                batch.age += stepLength;
        }
        else
        {
            UpdateParticles(buffer, 0, stepLength);
        }

        if (m_EmissionModule.m_Type != kEmissionOverDistance && !s.stopEmitting)
        {
            EmissionCounts counts;
            if (m_EmissionModule.enabled)
            {
                EmissionAccumulator pair{s.emitSpacing, s.emitCarry};
                counts = m_EmissionModule.CalculateEmission(pair, before, after, stepLength, length, s.emitterVelocity);
                s.emitSpacing = pair.spacing;
                s.emitCarry = pair.carry;
            }
            if (procedural)
                AddEmissionBatch(counts.continuous, counts.total, after, stepLength);
            else
                EmitFromRate(buffer, counts.continuous, counts.total, after, stepLength, extraSteps);
        }
        s.accumulatedTime -= stepLength;
        // Particles staged during the step join here, so the next step already simulates them.
        MergeStagingParticles();
        ++s.lastUpdateSteps;
        // The wind of the next step reads the bounds.
        if (s.accumulatedTime >= stepLength && !procedural && m_ExternalForcesModule.enabled)
            UpdateBounds(buffer);
    }
}

// Must name the same modules as UpdateModules, apart from the initial one. A module added only
// there would be left out when new particles are pre-simulated.
bool ParticleSystem::HasStepModulesAfterInitial() const
{
    return m_RotationModule.enabled || m_VelocityModule.enabled || m_ForceModule.enabled ||
           m_ExternalForcesModule.enabled || m_ClampVelocityModule.enabled || m_RotationBySpeedModule.enabled;
}

// Runs the enabled modules on particles from .. to - 1, each on what the earlier ones left in the
// buffer, so the order is part of the result: forces act before the velocity clamp, and rotation
// by speed sees the outcome of both.
void ParticleSystem::UpdateModules(ParticleBuffer& buffer, size_t from, size_t to, float dt, const Vector3f& gravity)
{
    m_InitialModule.Update(gravity, buffer, from, to, dt);
    if (m_RotationModule.enabled)
        m_RotationModule.Update(m_Settings, m_State, buffer, from, to);
    if (m_VelocityModule.enabled)
        m_VelocityModule.Update(m_Settings, m_State, buffer, from, to);
    if (m_ForceModule.enabled)
        m_ForceModule.Update(m_Settings, m_State, buffer, from, to, dt);
    if (m_ExternalForcesModule.enabled)
        m_ExternalForcesModule.Update(m_Settings, m_State, buffer, from, to, dt);
    if (m_ClampVelocityModule.enabled)
        m_ClampVelocityModule.Update(m_Settings, m_State, buffer, from, to, dt);
    if (m_RotationBySpeedModule.enabled)
        m_RotationBySpeedModule.Update(m_Settings, m_State, buffer, from, to);
}

// Removes a particle by copying the last one over it: with 5 particles, killing index 1 moves
// particle 4 there and leaves 4. The order is not kept, and the caller must look at the same index
// again. Only count shrinks; the caller sets the buffer's size when it is done.
void ParticleSystem::KillParticle(ParticleBuffer& buffer, size_t index, size_t& count)
{
    const std::vector<SubEmitterSnapshot>& deaths = m_SubEmitters[SubModule::kDeath];
    for (size_t n = 0; n < deaths.size(); ++n)
    {
        // The death emission reads the dying particle, so it has to run before its slot is
        // overwritten. Each death starts from a fresh accumulator and carries no fraction over
        // from another.
        EmissionAccumulator pair;
        EmitSubEmitterParticles(pair, deaths[n], buffer, SubModule::kDeath, int(n), index, kDeathEmissionTime,
                                kDeathEmissionTime, 1.0f);
    }
    buffer.CopyParticle(index, count - 1);
    count -= 1;
}

// One step for particles from `from` on: modules, ageing, deaths, movement, then birth
// sub-emitters and collision, which therefore work with the new positions.
void ParticleSystem::UpdateParticles(ParticleBuffer& buffer, size_t from, float dt)
{
    size_t count = buffer.GetParticleCount();
    UpdateModules(buffer, from, count, dt, m_InitialModule.GetGravity(m_Settings, m_State));

    // Every particle is aged before any dies: a kill moves the last particle
    // into the slot, which has then been aged once, as when each is aged just
    // before its own test.
    if (from < count)
        AgeParticles(buffer.agePercent.data() + from, buffer.invStartLifetime.data() + from, count - from,
                     dt * 100.0f);
    // Age is in percent of the lifetime: with an inverse lifetime of 0.2 a step of 0.02 s adds
    // 0.4. A particle at exactly 100 lives on. After a kill i stays put, so the particle moved in
    // is tested as well.
    for (size_t i = from; i < count;)
    {
        // The next one to die (a kill may move the arrays' storage).
        const float* age = buffer.agePercent.data();
        while (i < count && !(age[i] > 100.0f))
            ++i;
        if (i < count)
            KillParticle(buffer, i, count);
    }
    // Cuts off the slots freed by the kills before anything below reads the arrays.
    buffer.SetSize(count);

    // No module of the step animated the velocities: they are not read.
    if (from < count)
        IntegratePositions(buffer.position.data() + from, buffer.velocity.data() + from,
                           buffer.IsAnimatedVelocityZero(count) ? nullptr : buffer.animatedVelocity.data() + from,
                           count - from, dt);
    if (buffer.usesAngularVelocity)
    {
        float* rotation = buffer.rotation.data();
        const float* angular = buffer.angularVelocity.data();
        for (size_t i = from; i < count; ++i)
            rotation[i] += angular[i] * dt;
    }
    if (m_SubModule.enabled)
        UpdateBirthSubEmitters(buffer, from, count, dt);
    if (m_CollisionModule.enabled)
        UpdateCollision(buffer, from, dt);
}

// Makes room for new particles and returns the index of the first. With 90 particles, a limit of
// 100 and 50 requested, the size becomes 100 and the result 90, so 10 are started. If the limit
// has dropped below the current count, the surplus at the end is cut and the result equals the new
// size: nothing is started.
size_t ParticleSystem::ReserveNewParticles(ParticleBuffer& buffer, uint64_t requested)
{
    const size_t count = buffer.GetParticleCount();
    const uint64_t limit = CapacityWithinEngineLimit();
    requested = EmissionWithinEngineLimit(requested);
    const size_t target = size_t(std::min<uint64_t>(limit, uint64_t(count) + std::min<uint64_t>(requested, limit)));
    // Capacity grows in blocks of 64, so small emissions do not each reallocate.
    buffer.Reserve(RoundUpTo64(target));
    buffer.SetSize(target);
    return std::min(target, count);
}

// The limit itself comes from Capacity(); this only adds a warning, given once per system state
// rather than in every step.
uint64_t ParticleSystem::CapacityWithinEngineLimit()
{
    if (m_InitialModule.maxNumParticles > InitialModule::kMaxParticlesPerSystem && !m_State.capacityLimitWarned)
    {
        m_State.capacityLimitWarned = true;
        ObjectLog(kObjectLogScriptWarning,
                  ObjectFormat("ParticleSystem '%s' asks for %d particles; the engine keeps at most %d in one system.",
                               GetName(), int(m_InitialModule.maxNumParticles), int(InitialModule::kMaxParticlesPerSystem)),
                  GetInstanceID());
    }
    return m_InitialModule.Capacity();
}

// Cuts a request down to the engine's limit per step, so the caller goes on with fewer particles
// instead of failing. The warning is given once.
uint64_t ParticleSystem::EmissionWithinEngineLimit(uint64_t requested)
{
    if (requested <= InitialModule::kMaxParticlesEmittedPerStep)
        return requested;
    if (!m_State.emissionLimitWarned)
    {
        m_State.emissionLimitWarned = true;
        ObjectLog(kObjectLogScriptWarning,
                  ObjectFormat("ParticleSystem '%s' asks to emit %llu particles in one step; the engine emits at most %llu.",
                               GetName(), static_cast<unsigned long long>(requested),
                               static_cast<unsigned long long>(InitialModule::kMaxParticlesEmittedPerStep)),
                  GetInstanceID());
    }
    return InitialModule::kMaxParticlesEmittedPerStep;
}

// Emits `total` particles, the first numContinuous of them spread over the step and the others as
// bursts. When the system is full, the first index equals the buffer's size and StartParticles has
// nothing to loop over.
void ParticleSystem::EmitFromRate(ParticleBuffer& buffer, int64_t numContinuous, int64_t total, float time, float dt,
                                  float extraSteps)
{
    if (total <= 0)
        return;
    const size_t first = ReserveNewParticles(buffer, uint64_t(total));
    StartParticles(EmissionAccumulator{m_State.emitSpacing, m_State.emitCarry}, m_State.emitterVelocity,
                   EmissionMatrix(), buffer, first, dt, time, extraSteps, numContinuous);
}

// Initialises particles from `first` to the end of the buffer, then simulates each for the part of
// the step it has already lived. The emission accumulator is read only, to find that part.
void ParticleSystem::StartParticles(const EmissionAccumulator& spacing, const Vector3f& emitterVelocity,
                                    const Matrix4x4f& emission, ParticleBuffer& buffer, size_t first, float dt,
                                    float time, float extraSteps, int64_t numContinuous)
{
    m_InitialModule.Start(m_Settings, buffer, emission, first, time);
    if (m_ShapeModule.enabled)
        m_ShapeModule.Start(m_Settings, m_State, buffer, emission, first);

    const float x = time / m_Settings.lengthInSec;
    const Vector3f inherited = emitterVelocity * m_InitialModule.inheritVelocity;
    size_t count = buffer.GetParticleCount();
    // A constant start speed takes no particle's random value.
    const bool fixedSpeed = m_InitialModule.startSpeed.minMaxState == kMinMaxScalar;
    for (size_t j = first; j < count; ++j)
    {
        // The velocity holds the start direction at this point and is scaled by the start speed.
        // The inherited velocity is added afterwards, so the start speed does not scale it.
        buffer.velocity[j] *= fixedSpeed ? m_InitialModule.startSpeed.scalar
                                         : m_InitialModule.StartSpeed(x, buffer.randomSeed[j]);
        buffer.velocity[j] += inherited;
    }

    // Continuous particles have lived their share of the step; bursts start
    // at its end. Each is moved back along the emitter's path.
    const Vector3f gravity = first < count ? m_InitialModule.GetGravity(m_Settings, m_State) : Vector3f::zero;
    const bool onlyInitialPass = !HasStepModulesAfterInitial();
    for (size_t j = first; j < count;)
    {
        const int64_t k = int64_t(j - first);
        // Share of the step already lived. With a spacing of 0.25 and a carry of 0.4 the first
        // four particles get 0.1, 0.35, 0.6 and 0.85; in a step of 0.02 s the second has lived
        // 0.007 s.
        const float u = k < numContinuous ? std::clamp((float(k) + spacing.carry) * spacing.spacing, 0.0f, 1.0f) : 0.0f;
        const float t = u * dt;
        // With no other step module enabled, UpdateModules would do just this one call, so its
        // checks are skipped for each particle.
        if (onlyInitialPass)
            m_InitialModule.Update(gravity, buffer, j, j + 1, t);
        else
            UpdateModules(buffer, j, j + 1, t, gravity);
        // With a share of 0.35, 4 steps to come and a step of 0.02 s, the particle starts where
        // the emitter was 0.087 s ago.
        buffer.position[j] -= emitterVelocity * ((u + extraSteps) * dt);
        buffer.agePercent[j] += t * 100.0f * buffer.invStartLifetime[j];
        if (buffer.agePercent[j] > 100.0f)
        {
            // The particle that moves in is pre-simulated with the same share.
            KillParticle(buffer, j, count);
            continue;
        }
        buffer.position[j] += (buffer.velocity[j] + buffer.animatedVelocity[j]) * t;
        if (buffer.usesAngularVelocity)
            buffer.rotation[j] += buffer.angularVelocity[j] * t;
        // Covers just the time t the particle has lived, not the whole step.
        if (m_SubModule.enabled)
            UpdateBirthSubEmitters(buffer, j, j + 1, t);
        ++j;
    }
    buffer.SetSize(count);
}

// Widens the box by the range of displacement each module can cause, minimum to minimum and
// maximum to maximum: -1 .. 1 with a displacement of 0 .. 3 becomes -1 .. 4.
void ParticleSystem::AddProceduralModuleBounds(MinMaxAABB& box, float lifetime) const
{
    MinMaxAABB moved(Vector3f::zero, Vector3f::zero);
    if (m_VelocityModule.enabled)
    {
        m_VelocityModule.CalculateProceduralBounds(moved, m_State.localToWorld, lifetime);
        box.m_Min += moved.m_Min;
        box.m_Max += moved.m_Max;
    }
    if (m_ForceModule.enabled)
    {
        m_ForceModule.CalculateBounds(moved, m_State.localToWorld, lifetime);
        box.m_Min += moved.m_Min;
        box.m_Max += moved.m_Max;
    }
}

void ParticleSystem::UpdateBounds(ParticleBuffer& buffer)
{
    ParticleSystemRuntimeState& s = m_State;
    const size_t count = buffer.GetParticleCount();
    // Without particles the box is a point at the origin rather than an empty box, which has no
    // usable corners.
    if (count == 0)
    {
        s.bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    MinMaxAABB box;
    if (IsProcedural())
    {
        // A procedural box comes from the settings, not from positions: it covers what a particle
        // can reach in the longest lifetime. A lifetime of 5 s and speeds of 2 to 4 span 0 to 20
        // along z, before shape and gravity.
        const float lifetime = m_InitialModule.startLifetime.GetMax();
        float slowest, fastest;
        m_InitialModule.startSpeed.GetMinMax(slowest, fastest);
        box.Encapsulate(Vector3f::zero);
        box.Encapsulate(Vector3f(0.0f, 0.0f, lifetime * slowest));
        box.Encapsulate(Vector3f(0.0f, 0.0f, lifetime * fastest));
        if (m_ShapeModule.enabled)
            m_ShapeModule.CalculateBounds(box, s.emitterScale, lifetime * slowest, lifetime * fastest);
        // Distance fallen in a full lifetime, g * t * t / 2: -9.81 over 2 s gives -19.62. Only the
        // side gravity pulls towards grows, as particles may still be near their start.
        const Vector3f fall = m_InitialModule.GetGravity(m_Settings, s) * (0.5f * lifetime * lifetime);
        box.m_Max += Max(fall, Vector3f::zero);
        box.m_Min += Min(fall, Vector3f::zero);
        AddProceduralModuleBounds(box, lifetime);
    }
    else
    {
        const Vector3f* position = buffer.position.data();
        for (size_t i = 0; i < count; ++i)
            box.Encapsulate(position[i]);
        const ParticleSystemRenderer* renderer = GetRenderer();
        if (renderer != nullptr && renderer->GetRenderMode() == kParticleRenderStretched)
            EncapsulateStretchedTails(buffer, *renderer, box);
    }
    // Positions are centres, so the box grows by a margin for the largest particle: a size of 2
    // gives 1.42. The size curves multiply it by their maxima.
    float margin = m_InitialModule.startSize.GetMax() * 0.71f;
    if (m_SizeModule.enabled)
        margin *= m_SizeModule.curve.GetMax();
    if (m_SizeBySpeedModule.enabled)
        margin *= m_SizeBySpeedModule.curve.GetMax();
    // A negative margin would pull the box in and could turn it inside out.
    margin = NonNegativeOrZero(margin);
    box.m_Min -= Vector3f(margin, margin, margin);
    box.m_Max += Vector3f(margin, margin, margin);
    s.bounds = box;
}
