// The collision module's step: the planes or world colliders each particle
// of the step meets, and the response (reflection, damping, bounce, lost
// lifetime, death), with the collision sub-emitters and the events for the
// scripts' collision messages.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Runtime/Foundation/Geometry/SegmentBatch.h"
#include "Runtime/Particles/ParticleCachedPlanes.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
constexpr float kNoCollision = FLT_MAX;
// World contacts sit this far off the collider's surface.
constexpr float kWorldContactOffset = 0.00001f;
constexpr float kCollisionEmissionTime = 1e-4f;

// The plane one particle meets in this step, and whose collider it is.
struct CollisionResult
{
    Vector3f normal;
    float distance = kNoCollision;
    // The collider's instance ID in bits 1..31 and, in bit 0, whether the
    // plane came from a query of this very step (no cache in use).
    uint32_t colliderAndExact = 0;
    int32_t bodyInstanceID = 0;

    int32_t ColliderID() const { return int32_t(colliderAndExact) >> 1; }
    void SetCollider(int32_t colliderID, bool exact)
    {
        colliderAndExact = (uint32_t(colliderID) << 1) | (exact ? 1u : 0u);
    }
};

// How a step finds its planes: transform planes; world planes all queried
// in this step (no cache: every plane found is exact); or world planes from
// the cache and budgeted rays (every plane found is not exact).
enum class PlaneKind
{
    kTransform,
    kWorldExact,
    kWorldCached,
};

// Whether a particle at p moving with v meets the result's plane in this
// step. Against world planes the step's motion must cross a plane that is
// not exact downwards within the step, at t in [0, 1] of the motion (an
// exact plane is met wherever it lies along the motion); a motion parallel
// to the plane never crosses it. Against transform planes the particle must
// be within its radius while moving. Computed without branches, so that
// the test of every particle costs no mispredictions.
template<PlaneKind Kind>
[[gnu::always_inline]] inline bool MeetsPlane(const CollisionResult& result, const Vector3f& p, const Vector3f& v,
                                              float dt, float radius)
{
    const Vector3f n = result.normal;
    const float d = result.distance;
    const bool plane = d != kNoCollision;
    if constexpr (Kind == PlaneKind::kTransform)
    {
        const float signedDistance = d + Dot(n, p);
        const float normalSpeed = Dot(n, v);
        return plane & !((signedDistance > radius) | (normalSpeed == 0.0f));
    }
    if constexpr (Kind == PlaneKind::kWorldExact)
        return plane & !(std::fabs(Dot(n, v * dt)) < kCachedPlaneGrazingEpsilon);
    return MeetsCachedWorldPlane(n, d, p, v, dt);
}

// Where a particle that meets the plane (MeetsPlane) touches it.
inline Vector3f ContactPoint(const CollisionResult& result, bool world, const Vector3f& p, const Vector3f& v,
                             float dt, float radius)
{
    const Vector3f n = result.normal;
    const float d = result.distance;
    if (world)
    {
        const Vector3f motion = v * dt;
        const float t = -(d + Dot(n, p - motion)) / Dot(n, motion);
        return (p - motion) + motion * t + n * radius;
    }
    const float signedDistance = d + Dot(n, p);
    return p + v * (-(signedDistance - radius) / Dot(n, v));
}

// Appends to `hits` the particles of [from, to) that meet the plane of
// results[planeOf[i]], in index order; answers their number. A null
// `animated` is +0 for every particle.
template<PlaneKind Kind>
size_t CollectMeetingParticles(const CollisionResult* results, const uint32_t* planeOf, const Vector3f* position,
                               const Vector3f* velocity, const Vector3f* animated, size_t from, size_t to, float dt,
                               float radius, uint32_t* hits)
{
    size_t n = 0;
    for (size_t i = from; i < to; ++i)
    {
        const Vector3f v = velocity[i] + (animated ? animated[i] : Vector3f::zero);
        hits[n] = uint32_t(i);
        n += MeetsPlane<Kind>(results[planeOf[i]], position[i], v, dt, radius);
    }
    return n;
}
} // namespace

uint32_t PackCollisionColliderID(int32_t colliderID, bool exact)
{
    CollisionResult result;
    result.SetCollider(colliderID, exact);
    return result.colliderAndExact;
}

void ParticleSystem::UpdateCollision(ParticleBuffer& buffer, size_t first, float dt)
{
    size_t count = buffer.GetParticleCount();
    if (first >= count)
        return;
    CollisionModule& module = m_CollisionModule;
    ParticleSystemRuntimeState& s = m_State;
    buffer.SetUsesCollisionEvents(module.collisionMessages);

    const bool world = module.type != 0;
    const bool useCache = world && module.quality > 0;
    const float cellSize = std::max(module.voxelSize, CollisionModule::kMinVoxelSize);
    const int64_t budget = std::max<int64_t>(s.collisionBudget, 0);
    const size_t window = s.collisionRayCursor < int64_t(count) ? std::max<size_t>(first, size_t(std::max<int64_t>(s.collisionRayCursor, 0))) : first;
    const bool local = m_Settings.moveWithTransform;

    // Each particle's plane of this step, as an index into results: the
    // particles answered by one cache entry or one transform plane share it.
    // Index 0 is no plane.
    std::vector<CollisionResult> results(1);
    std::vector<uint32_t>& planeOf = m_CollisionPlaneOf;
    // Written below at least for every particle that meets its plane, the
    // only ones the response reads.
    planeOf.resize(count);
    int64_t rays = 0;

    // The velocity of the step (adding +0 is what adding a stored zero
    // animated velocity does).
    const Vector3f* animated = buffer.IsAnimatedVelocityZero(count) ? nullptr : buffer.animatedVelocity.data();

    // The particles that meet their plane in this step, in index order: the
    // test has no branch per particle, the response runs for these only.
    const float radius = world ? kWorldContactOffset : module.particleRadius;
    std::vector<uint32_t>& hits = m_CollisionHits;
    hits.resize(count - first);
    size_t hitCount = 0;
    auto collect = [&](size_t from, size_t to) {
        const auto range = !world   ? CollectMeetingParticles<PlaneKind::kTransform>
                           : useCache ? CollectMeetingParticles<PlaneKind::kWorldCached>
                                      : CollectMeetingParticles<PlaneKind::kWorldExact>;
        hitCount += range(results.data(), planeOf.data(), buffer.position.data(), buffer.velocity.data(), animated,
                          from, to, dt, radius, hits.data() + hitCount);
    };
    if (!world)
    {
        const int planeCount = module.GetFramePlaneCount();
        for (int k = 0; k < planeCount; ++k)
        {
            CollisionResult& result = results.emplace_back();
            result.normal = module.GetFramePlane(k).normal;
            result.distance = module.GetFramePlane(k).distance;
            result.SetCollider(0, false);
        }
        for (size_t i = first; i < count; ++i)
        {
            planeOf[i] = 0;
            for (int k = 0; k < planeCount; ++k)
            {
                if (module.GetFramePlane(k).GetDistanceToPoint(buffer.position[i]) <= module.particleRadius)
                {
                    planeOf[i] = uint32_t(k + 1);
                    break;
                }
            }
        }
        collect(first, count);
    }
    else if (IRaycast* raycast = GetIRaycast())
    {
        const size_t windowEnd = useCache ? size_t(std::min<int64_t>(int64_t(count), int64_t(window) + budget)) : count;
        const size_t windowStart = useCache ? window : first;
        auto motion = [&](size_t i) { return (buffer.velocity[i] + buffer.animatedVelocity[i]) * dt; };
        std::fill(planeOf.begin() + std::ptrdiff_t(windowStart), planeOf.begin() + std::ptrdiff_t(windowEnd), 0u);

        dynamic_array<RaySegment> segments(kMemTempAlloc);
        segments.reserve(windowEnd > windowStart ? windowEnd - windowStart : 0);
        for (size_t i = windowStart; i < windowEnd; ++i)
        {
            Vector3f start = buffer.position[i] - motion(i);
            Vector3f end = buffer.position[i];
            if (useCache)
            {
                const Vector3f d = end - start;
                const float length = Magnitude(d);
                end = start + (length > 0.0f ? d * (4.0f * cellSize / length) : Vector3f::zero);
            }
            if (local)
            {
                start = s.localToWorld.MultiplyPoint3(start);
                end = s.localToWorld.MultiplyPoint3(end);
            }
            segments.push_back(RaySegment{unsigned(i), start, end});
        }
        rays = int64_t(segments.size());
        if (!segments.empty())
        {
            dynamic_array<RaySegmentHit> hits(kMemTempAlloc);
            hits.reserve(segments.size());
            raycast->BatchIntersect(segments, hits, module.collidesWith, useCache, 0);
            results.reserve(results.size() + hits.size());
            for (const RaySegmentHit& hit : hits)
            {
                if (hit.index < 0 || size_t(hit.index) >= segments.size())
                    continue;
                const RaySegment& segment = segments[size_t(hit.index)];
                const size_t i = segment.index;
                Vector3f point = hit.point;
                Vector3f normal = hit.normal;
                if (local)
                {
                    point = s.worldToLocal.MultiplyPoint3(point);
                    normal = s.worldToLocal.MultiplyVector3(normal);
                }
                planeOf[i] = uint32_t(results.size());
                CollisionResult& result = results.emplace_back();
                result.normal = normal;
                result.distance = -Dot(point, normal);
                result.SetCollider(hit.colliderInstanceID, !useCache);
                result.bodyInstanceID = hit.rigidbodyOrColliderInstanceID;
                if (useCache)
                    module.voxelCache.Store(segment.from, segment.to - segment.from, Plane(normal, result.distance),
                                            hit.colliderInstanceID, hit.rigidbodyOrColliderInstanceID, cellSize);
            }
        }
        if (useCache)
        {
            CollisionCacheFinder finder(module.voxelCache, cellSize);
            // The cache entries met get the results after the rays'.
            CachedPlaneNumbers numbers;
            numbers.firstNumber = uint32_t(results.size());
            const Matrix4x4f* toWorld = local ? &s.localToWorld : nullptr;
            auto lookUpAndCollect = [&](size_t from, size_t to) {
                hitCount += CollectCachedPlaneHits(finder, numbers, toWorld, buffer.position.data(),
                                                   buffer.velocity.data(), animated, from, to, dt, planeOf.data(),
                                                   hits.data() + hitCount);
            };
            lookUpAndCollect(first, windowStart);
            collect(windowStart, windowEnd);
            lookUpAndCollect(windowEnd, count);
            results.reserve(results.size() + numbers.entries.size());
            for (const CollisionCacheEntry* entry : numbers.entries)
            {
                CollisionResult& result = results.emplace_back();
                result.normal = entry->plane.normal;
                result.distance = entry->plane.distance;
                result.SetCollider(entry->colliderInstanceID, false);
                result.bodyInstanceID = entry->bodyInstanceID;
            }
        }
        else
        {
            collect(first, count);
        }
    }
    else
    {
        return;
    }

    s.collisionRayCursor = budget + int64_t(window);
    s.collisionBudget = std::max<int64_t>(budget - rays, 0);
    if (hitCount == 0)
        return;

    const float keep = 1.0f - module.dampen;
    const float flatten = 1.0f - module.bounce;
    const float killSpeedSquared = module.minKillSpeed * module.minKillSpeed;
    const std::vector<SubEmitterSnapshot>& collisionTargets = m_SubEmitters[SubModule::kCollision];
    // The hits are few and far apart in the arrays, which the test pass
    // has pushed out of the cache: the lines of a hit a few ahead are asked
    // for while this one is answered.
    constexpr size_t kFetchAhead = 8;
    auto fetch = [&](size_t k) {
        const size_t i = hits[k];
        __builtin_prefetch(&buffer.position[i], 1);
        __builtin_prefetch(&buffer.velocity[i], 1);
        __builtin_prefetch(&buffer.agePercent[i], 1);
        if (animated)
            __builtin_prefetch(&animated[i]);
    };
    for (size_t k = 0; k < std::min(hitCount, kFetchAhead); ++k)
        fetch(k);
    for (size_t next = 0; next < hitCount;)
    {
        if (next + kFetchAhead < hitCount)
            fetch(next + kFetchAhead);
        const size_t i = hits[next];
        const CollisionResult result = results[planeOf[i]];
        const Vector3f n = result.normal;
        // A known zero animated velocity is +0, as stored, without reading it.
        const Vector3f animatedVelocity = animated ? animated[i] : Vector3f::zero;
        const Vector3f v = buffer.velocity[i] + animatedVelocity;
        const Vector3f p = buffer.position[i];
        const Vector3f contact = ContactPoint(result, world, p, v, dt, radius);

        const Vector3f rest = p - contact;
        const Vector3f mirroredRest = (rest - n * (2.0f * Dot(rest, n))) * keep;
        buffer.position[i] = contact + mirroredRest - n * (flatten * Dot(n, mirroredRest));
        const Vector3f mirrored = (v - n * (2.0f * Dot(v, n))) * keep;
        buffer.velocity[i] = mirrored - n * (flatten * Dot(n, mirrored)) - animatedVelocity;

        for (size_t k = 0; k < collisionTargets.size(); ++k)
        {
            EmissionAccumulator pair;
            EmitSubEmitterParticles(pair, collisionTargets[k], buffer, SubModule::kCollision, int(k), i,
                                    kCollisionEmissionTime, kCollisionEmissionTime, 1.0f);
        }
        buffer.agePercent[i] += module.energyLossOnCollision * 100.0f;
        if (buffer.usesCollisionEvents && result.ColliderID() != 0)
        {
            ParticleCollisionEvent event;
            event.point = local ? s.localToWorld.MultiplyPoint3(contact) : contact;
            event.normal = local ? s.localToWorld.MultiplyVector3(n) : n;
            event.velocity = local ? s.localToWorld.MultiplyVector3(v) : v;
            event.colliderInstanceID = result.ColliderID();
            event.bodyInstanceID = result.bodyInstanceID;
            buffer.AddCollisionEvent(event);
        }
        const Vector3f after = buffer.velocity[i] + animatedVelocity;
        if (buffer.agePercent[i] > 100.0f || Dot(after, after) < killSpeedSquared)
        {
            // The last particle moves into slot i; when it meets its plane
            // too (the last hit, as the hits are in index order), it is
            // answered there next.
            const bool lastMeets = hitCount > next + 1 && hits[hitCount - 1] == count - 1;
            planeOf[i] = planeOf[count - 1];
            KillParticle(buffer, i, count);
            if (lastMeets)
                --hitCount;
            else
                ++next;
            continue;
        }
        ++next;
    }
    buffer.SetSize(count);
    if (buffer.usesCollisionEvents)
        buffer.SortCollisionEvents();
}
