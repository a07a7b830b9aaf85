// Sub-emission between particle systems: the frame's snapshots of the
// targets, the particles one parent particle gives a target, the request
// queue that carries them out of the update jobs, and emitting a request
// into its target.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
// The queue never holds more requests than this in one frame.
constexpr int64_t kMaxSubEmitterRequests = 1024;
// Shorter fixed steps do not catch a request up.
constexpr float kMinCatchUpStep = 1e-4f;

// The live system of an ID, or null.
ParticleSystem* LiveSystem(int32_t instanceID)
{
    // An ID that now belongs to an object of another class also gives null, through the
    // dynamic_cast.
    return instanceID != 0 ? dynamic_cast<ParticleSystem*>(FindLoadedObject(instanceID)) : nullptr;
}
} // namespace

// Writes the usable targets of one kind to the front of out and returns how many there are. Empty
// slots, references that resolve to nothing and the system itself are skipped, so an index in out
// need not match the slot number. Entries past the count are left unwritten.
int SubModule::GetSubEmitters(int kind, const ParticleSystem* self, ParticleSystem* out[2]) const
{
    const PPtr<ParticleSystem>* slots[2] = {nullptr, nullptr};
    switch (kind)
    {
    case kBirth:
        slots[0] = &subEmitterBirth, slots[1] = &subEmitterBirth1;
        break;
    case kCollision:
        slots[0] = &subEmitterCollision, slots[1] = &subEmitterCollision1;
        break;
    case kDeath:
        slots[0] = &subEmitterDeath, slots[1] = &subEmitterDeath1;
        break;
    default:
        return 0;
    }
    int count = 0;
    for (const PPtr<ParticleSystem>* slot : slots)
    {
        ParticleSystem* target = slot->IsNull() ? nullptr : slot->Resolve();
        if (target && target != self)
            out[count++] = target;
    }
    return count;
}

int SubModule::GetSubEmitterCount(int kind, const ParticleSystem* self) const
{
    ParticleSystem* targets[2];
    return GetSubEmitters(kind, self, targets);
}

// Rebuilds the snapshot lists from the current targets and returns their total. A request's kind
// and subIndex point into these lists, so queued requests must be processed before the next
// rebuild. The lists are emptied even when the module is disabled, which leaves no old targets
// behind.
size_t ParticleSystem::PrepareSubEmitters()
{
    for (std::vector<SubEmitterSnapshot>& list : m_SubEmitters)
        list.clear();
    if (!m_SubModule.enabled)
        return 0;
    size_t total = 0;
    for (int kind = 0; kind < SubModule::kKindCount; ++kind)
    {
        ParticleSystem* targets[2];
        const int n = m_SubModule.GetSubEmitters(kind, this, targets);
        for (int i = 0; i < n; ++i)
        {
            ParticleSystem& target = *targets[i];
            SubEmitterSnapshot snapshot;
            // Copies the EmissionData part, so later emission counts are worked out from the
            // snapshot instead of the target's module.
            snapshot.emission = static_cast<const EmissionData&>(target.m_EmissionModule);
            snapshot.startLifetime = target.m_InitialModule.startLifetime.GetMax();
            snapshot.startDelay = target.m_Settings.startDelay;
            // A looping target has no end, so the age test in UpdateBirthSubEmitters does not cut
            // it off.
            snapshot.length = target.m_Settings.looping ? FLT_MAX : target.m_Settings.lengthInSec;
            snapshot.target = &target;
            // Requests find their target through this ID, which can be looked up again after the
            // target is gone, unlike the raw pointer.
            snapshot.targetID = target.GetInstanceID();
            m_SubEmitters[kind].push_back(snapshot);
            // A target never emits on its own.
            target.m_State.stopEmitting = true;
            target.m_State.proceduralInvalidated = true;
            target.m_State.isSubEmitter = true;
            ++total;
        }
    }
    return total;
}

// Sizes the request queue by assuming one request per particle in every step, with the particle
// count growing by the expected emission, plus some headroom. With 10 particles, no emission and
// one step equal to dt, sum becomes 10 + 5 and the result is 25. Without a usable step it is 5 +
// 10 = 15.
int64_t ParticleSystem::EstimateSubEmitterRequests(bool fixedStep, float dt)
{
    const float step = ComputeStepSize(fixedStep, dt);
    int64_t n = int64_t(m_Particles.GetParticleCount());
    int64_t sum = 5;
    if (step > 0.0f && step <= dt)
    {
        sum = 0;
        float t = m_State.timeInCycle;
        float remaining = dt;
        EmissionAccumulator pair;
        const float length = m_Settings.lengthInSec;
        // The estimate only sizes the queue, which holds at most 1024.
        for (int steps = 0; steps < kMaxStepsPerUpdate && n < kMaxSubEmitterRequests; ++steps)
        {
            remaining -= step;
            const float next = t + (dt - remaining);
            const float end = m_Settings.looping ? std::fmod(next, length) : std::min(length, next);
            const float len = m_Settings.looping ? step : end - t;
            if (m_EmissionModule.enabled)
                n += m_EmissionModule.CalculateEmission(pair, t, end, len, length, m_State.emitterVelocity).total;
            sum += n;
            t = end;
            // Less than one whole step remains, so the loop ends.
            if (!(step <= remaining))
            {
                sum += 5;
                break;
            }
        }
    }
    return std::min(sum + n, kMaxSubEmitterRequests);
}

// Works out how many particles one parent particle gives a target during this step, then emits
// them at once or queues a request. The caller's pair goes into the calculation, and the caller
// reads the carry back from it.
int64_t ParticleSystem::EmitSubEmitterParticles(EmissionAccumulator& pair, const SubEmitterSnapshot& snapshot,
                                                ParticleBuffer& buffer, int kind, int subIndex, size_t particle,
                                                float time, float dt, float length)
{
    Vector3f position = buffer.position[particle];
    Vector3f velocity = buffer.velocity[particle] + buffer.animatedVelocity[particle];
    // Particles that move with the transform are stored in local space, while a request carries
    // world-space values because the target has a transform of its own.
    if (m_Settings.moveWithTransform)
    {
        position = m_State.localToWorld.MultiplyPoint3(position);
        velocity = m_State.localToWorld.MultiplyVector3(velocity);
    }
    // A particle younger than dt starts its interval at 0: with time 0.01 and dt 0.02 it covers 0
    // to 0.01.
    const EmissionCounts counts =
        snapshot.emission.CalculateEmission(pair, std::max(time - dt, 0.0f), time, dt, length, velocity);
    if (counts.total <= 0)
        return 0;
    const SubEmitterRequest request{pair.spacing,
                                    pair.carry,
                                    position,
                                    velocity,
                                    int32_t(kind),
                                    int32_t(subIndex),
                                    int32_t(std::min<int64_t>(counts.total, INT32_MAX)),
                                    int32_t(std::min<int64_t>(counts.continuous, INT32_MAX)),
                                    dt,
                                    time,
                                    0.0f};
    // Outside the threaded update the target can be changed directly, and the new particles go to
    // its staging buffer. Inside a job the request is only queued, because another system's
    // buffers must not be changed from there.
    if (!m_State.inThreadedUpdate)
    {
        ParticleSystem* target = LiveSystem(snapshot.targetID);
        if (target && target != this)
            target->EmitFromSubEmitterRequest(request, true);
    }
    else if (m_SubEmitterRequests.size() < m_SubEmitterRequestCapacity)
    {
        m_SubEmitterRequests.push_back(request);
    }
    // The count is returned even when a full queue dropped the request or the target no longer
    // exists.
    return counts.total;
}

// Starts a request's particles in this system, the target, in a frame whose forward axis follows
// the parent's velocity. The staging buffer or the live particles receive them, depending on
// toStaging.
void ParticleSystem::EmitFromSubEmitterRequest(const SubEmitterRequest& request, bool toStaging)
{
    if (request.count < 1)
        return;
    Vector3f direction = Vector3f::zero;
    const float speed = Magnitude(request.velocity);
    // Below this speed the direction stays zero instead of being divided by a tiny number.
    if (speed > 1e-5f)
        direction = request.velocity / speed;
    // Blends the up vector by how far the direction lies along Z: a direction along Z gets Y as
    // up, one along X or Y gets Z. If no rotation can be built, the identity stands in.
    const float w = std::fabs(direction.z);
    const Vector3f up = Vector3f(0.0f, 1.0f, 0.0f) * w + Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - w);
    Quaternionf rotation = Quaternionf::identity();
    if (!LookRotationToQuaternion(direction, up, rotation))
        rotation = Quaternionf::identity();
    Matrix4x4f emission;
    emission.SetTR(request.position, rotation);
    Vector3f velocity = request.velocity;
    // The request is in world space; a target that moves with its transform needs it in its own
    // local space.
    if (m_Settings.moveWithTransform)
    {
        emission = m_State.worldToLocal * emission;
        velocity = m_State.worldToLocal.MultiplyVector3(velocity);
    }
    float time = request.time;
    // Wraps into the target's cycle: time 7 with a length of 5 becomes 2.
    if (m_Settings.looping)
        time = std::fmod(time, m_Settings.lengthInSec);

    ParticleBuffer& buffer = toStaging ? m_Staging : m_Particles;
    const size_t first = ReserveNewParticles(buffer, uint64_t(request.count));
    StartParticles(EmissionAccumulator{request.spacing, request.carry}, velocity, emission, buffer, first, request.dt,
                   time, 0.0f, request.numContinuous);
    // Index 0 means the buffer held nothing before these particles, so the system may be idle. It
    // is set playing and added to the manager to get updates, with stopEmitting keeping it from
    // emitting by itself.
    if (first == 0 && HasActiveGameObject())
    {
        m_State.playing = true;
        m_State.stopEmitting = true;
        AddToManager();
    }
    // A request queued early in a frame of several steps catches up.
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float f = timeManager ? timeManager->GetFixedDeltaTime() : 0.02f;
    // With a step of 0 the loop below would make no progress and run to its step limit.
    if (f > kMinCatchUpStep)
    {
        float passed = request.timePassed;
        // Advances the new particles alone, from first on, in whole fixed steps. With passed =
        // 0.05 and f = 0.02 it runs twice and leaves 0.01 unsimulated.
        for (int steps = 0; passed >= f && steps < kMaxStepsPerUpdate; ++steps)
        {
            passed -= f;
            UpdateParticles(buffer, first, f);
        }
    }
}

void ParticleSystem::ProcessSubEmitterRequests()
{
    // Each request goes to the target its snapshot was taken of, when that
    // is still alive: a target gone since the frame began takes its
    // requests with it instead of passing them to its neighbour.
    for (const SubEmitterRequest& request : m_SubEmitterRequests)
    {
        if (request.kind < 0 || request.kind >= SubModule::kKindCount)
            continue;
        const std::vector<SubEmitterSnapshot>& snapshots = m_SubEmitters[request.kind];
        if (request.subIndex < 0 || size_t(request.subIndex) >= snapshots.size())
            continue;
        ParticleSystem* target = LiveSystem(snapshots[size_t(request.subIndex)].targetID);
        // Here the particles go straight into the target's live buffer, not into staging.
        if (target && target != this)
            target->EmitFromSubEmitterRequest(request, false);
    }
    m_SubEmitterRequests.clear();
}

void ParticleSystem::UpdateBirthSubEmitters(ParticleBuffer& buffer, size_t from, size_t to, float dt)
{
    const std::vector<SubEmitterSnapshot>& births = m_SubEmitters[SubModule::kBirth];
    // Uses no more snapshots than the buffer has accumulator arrays; a negative array count is
    // taken as 0.
    const size_t n = std::min<size_t>(births.size(), size_t(std::max(buffer.numEmitAccumulators, 0)));
    for (size_t i = 0; i < n; ++i)
    {
        const SubEmitterSnapshot& snapshot = births[i];
        float* carries = buffer.emitAccumulator[i].data();
        for (size_t j = from; j < to; ++j)
        {
            // Age in seconds since the target's start delay. At 50 percent of a 2 s lifetime the
            // inverse is 0.5, so the age is 1 s, and a delay of 0.25 leaves t = 0.75.
            const float t = buffer.agePercent[j] * 0.01f / buffer.invStartLifetime[j] - snapshot.startDelay;
            if (!(t >= 0.0f && t < snapshot.length))
                continue;
            // Only the carry persists, one per particle and birth target; the spacing starts from
            // 0 in each call. Writing the carry back lets the next update continue from it, and
            // particles outside the time window keep theirs unchanged.
            EmissionAccumulator pair{0.0f, carries[j]};
            EmitSubEmitterParticles(pair, snapshot, buffer, SubModule::kBirth, int(i), j, t, dt, snapshot.length);
            carries[j] = pair.carry;
        }
    }
}

float ParticleSystem::GetLongestSubEmitterLifetime(float x) const
{
    std::vector<const ParticleSystem*> chain{this};
    return LongestSubEmitterLifetime(x, chain);
}

// Walks the targets depth first, with x as the lifetime summed along the path so far, and returns
// the largest sum, or 0 without targets. From x = 2, a target living 3 gives 5, and that target's
// own target living 1 gives 6, so the result is 6.
float ParticleSystem::LongestSubEmitterLifetime(float x, std::vector<const ParticleSystem*>& chain) const
{
    float longest = 0.0f;
    for (int kind = 0; kind < SubModule::kKindCount; ++kind)
    {
        ParticleSystem* targets[2];
        const int n = m_SubModule.GetSubEmitters(kind, this, targets);
        for (int i = 0; i < n; ++i)
        {
            const ParticleSystem* target = targets[i];
            // The chain holds the systems on the current path, so targets that refer back to each
            // other do not recurse without end. Popping afterwards lets the same system count
            // again on another path.
            if (std::find(chain.begin(), chain.end(), target) != chain.end())
                continue;
            const float a = target->m_InitialModule.startLifetime.GetMax() + x;
            chain.push_back(target);
            longest = std::max(longest, std::max(a, target->LongestSubEmitterLifetime(a, chain)));
            chain.pop_back();
        }
    }
    return longest;
}
