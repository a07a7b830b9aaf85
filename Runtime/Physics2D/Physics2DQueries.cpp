// The 2D world's ray, point and 3D-ray queries (Physics2DManager).
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/Transform/Transform.h"

namespace physics2d_queries
{
constexpr float kInfiniteCastLength = 100000.0f;
constexpr float kShortestSegmentSquared = 1.4210855e-14f;
constexpr float kParallelDepthChange = 1e-6f;

struct DepthRange
{
    float min, max;
    DepthRange(float low, float high)
    {
        constexpr float kLargest = std::numeric_limits<float>::max();
        min = low == -INFINITY ? -kLargest : low;
        max = high == INFINITY ? kLargest : high;
        if (!(min < max))
            std::swap(min, max);
    }
    bool Contains(float depth) const { return depth >= min && depth <= max; }
};

float DepthOf(const Collider2D& collider)
{
    return static_cast<Transform*>(collider.GetGameObject()->QueryTransform())->GetPosition().z;
}

bool QueriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return !settings || settings->m_QueriesHitTriggers;
}

// The fixture's collider when the query may report it.
Collider2D* Candidate(b2Fixture* fixture, int layerMask, const DepthRange& depths)
{
    if (fixture->IsSensor() && !QueriesHitTriggers())
        return nullptr;
    auto* collider = static_cast<Collider2D*>(fixture->GetUserData());
    if (!collider || !collider->GetGameObject())
        return nullptr;
    if (!(static_cast<unsigned>(layerMask) & (1u << (collider->GetGameObject()->GetLayer() & 31u))))
        return nullptr;
    return depths.Contains(DepthOf(*collider)) ? collider : nullptr;
}

Vector2f Normalized(const Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? v * (1.0f / length) : Vector2f(0.0f, 0.0f);
}

class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(int layerMask, const DepthRange& depths, const Vector2f& start, std::vector<RaycastHit2D>& hits)
        : m_LayerMask(layerMask), m_Depths(depths), m_Start(start), m_Hits(hits)
    {
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = Candidate(fixture, m_LayerMask, m_Depths);
        if (!collider)
            return -1.0f;
        RaycastHit2D hit;
        hit.point = hit.centroid = Vector2f(point.x, point.y);
        hit.normal = Vector2f(normal.x, normal.y);
        hit.distance = fraction > 0.0f ? Magnitude(hit.point - m_Start) : 0.0f;
        hit.fraction = fraction;
        hit.collider = collider;
        auto same = std::find_if(m_Hits.begin(), m_Hits.end(), [&](const RaycastHit2D& h) { return h.collider == collider; });
        if (same == m_Hits.end())
            m_Hits.push_back(hit);
        else if (fraction < same->fraction)
            *same = hit;
        return 1.0f;  // the whole segment: every collider along it, once
    }

private:
    int m_LayerMask;
    DepthRange m_Depths;
    Vector2f m_Start;
    std::vector<RaycastHit2D>& m_Hits;
};

class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const Vector2f& point, int layerMask, const DepthRange& depths, std::vector<Collider2D*>& out)
        : m_Point(point), m_LayerMask(layerMask), m_Depths(depths), m_Colliders(out)
    {
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = Candidate(fixture, m_LayerMask, m_Depths);
        if (!collider || std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
            return true;
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(m_Point.x, m_Point.y)))
            m_Colliders.push_back(collider);
        return true;
    }

private:
    Vector2f m_Point;
    int m_LayerMask;
    DepthRange m_Depths;
    std::vector<Collider2D*>& m_Colliders;
};

b2World* World()
{
    Physics2DWorld* record = Physics2DWorld::Get();
    return record ? record->GetWorld() : nullptr;
}

// The cast's end for a unit direction; an infinite distance (or an end
// that overflows) casts 100000 units.
Vector2f CastEnd(const Vector2f& origin, const Vector2f& unit, float distance)
{
    const float length = distance == INFINITY ? kInfiniteCastLength : distance;
    Vector2f end = origin + unit * length;
    const float reach = Magnitude(end - origin);
    if (!std::isfinite(reach))
        end = origin + unit * kInfiniteCastLength;
    return end;
}
} // namespace physics2d_queries

namespace
{
// The segment query from start to end: containing colliders first (when
// asked or when the settings say so), then the world's ray cast, sorted by
// fraction.
int SegmentQuery(Physics2DManager& manager, const Vector2f& start, const Vector2f& end, bool testStart, int layerMask,
                 float minDepth, float maxDepth, std::vector<RaycastHit2D>& hits)
{
    using namespace physics2d_queries;
    const Vector2f span = end - start;
    const float lengthSquared = span.x * span.x + span.y * span.y;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (testStart || !settings || settings->m_QueriesStartInColliders)
    {
        std::vector<Collider2D*> containing;
        manager.OverlapPointAll(start, layerMask, minDepth, maxDepth, containing);
        const Vector2f back = lengthSquared > kShortestSegmentSquared ? Normalized(start - end) : Vector2f(0.0f, 0.0f);
        for (Collider2D* collider : containing)
        {
            RaycastHit2D hit;
            hit.centroid = hit.point = start;
            hit.normal = back;
            hit.collider = collider;
            hits.push_back(hit);
        }
    }
    b2World* world = World();
    if (lengthSquared > kShortestSegmentSquared && world)
    {
        Raycast2DQuery query(layerMask, DepthRange(minDepth, maxDepth), start, hits);
        world->RayCast(&query, b2Vec2(start.x, start.y), b2Vec2(end.x, end.y));
        std::sort(hits.begin(), hits.end(),
                  [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    }
    return int(hits.size());
}

void ScaleFractions(std::vector<RaycastHit2D>& hits, float distance)
{
    if (distance != INFINITY)
        return;
    for (RaycastHit2D& hit : hits)
        hit.fraction *= physics2d_queries::kInfiniteCastLength;
}
} // namespace

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                                 float minDepth, float maxDepth, std::vector<RaycastHit2D>& hits)
{
    hits.clear();
    const Vector2f end = physics2d_queries::CastEnd(origin, physics2d_queries::Normalized(direction), distance);
    SegmentQuery(*this, origin, end, false, layerMask, minDepth, maxDepth, hits);
    ScaleFractions(hits, distance);
    return int(hits.size());
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                              float minDepth, float maxDepth, RaycastHit2D* hits, int maxCount)
{
    if (maxCount <= 0 || !hits)
        return 0;
    std::vector<RaycastHit2D> all;
    RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, all);
    const int count = std::min(maxCount, int(all.size()));
    std::copy(all.begin(), all.begin() + count, hits);
    return count;
}

int Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                                      std::vector<Collider2D*>& colliders)
{
    using namespace physics2d_queries;
    colliders.clear();
    b2World* world = World();
    if (!world)
        return 0;
    OverlapPointQuery2D query(point, layerMask, DepthRange(minDepth, maxDepth), colliders);
    b2AABB box;
    box.lowerBound = box.upperBound = b2Vec2(point.x, point.y);
    world->QueryAABB(&query, box);
    std::sort(colliders.begin(), colliders.end(),
              [](const Collider2D* a, const Collider2D* b) { return DepthOf(*a) < DepthOf(*b); });
    return int(colliders.size());
}

int Physics2DManager::GetRayIntersectionAll(const Ray& ray, int layerMask, float distance,
                                            std::vector<RaycastHit2D>& hits)
{
    using namespace physics2d_queries;
    hits.clear();
    const float length3 = Magnitude(ray.direction);
    const Vector3f unit = length3 > 0.0f ? ray.direction / length3 : Vector3f(0.0f, 0.0f, 0.0f);
    const float d = distance == INFINITY ? kInfiniteCastLength : distance;
    const float k = distance == INFINITY ? 1.0f : 1.0f / distance;
    const Vector3f& o = ray.origin;
    const float zEnd = o.z + d * unit.z;
    if (std::fabs(o.z - zEnd) <= kParallelDepthChange)
        return 0;
    std::vector<RaycastHit2D> found;
    const Vector2f start(o.x, o.y);
    if (SegmentQuery(*this, start, start + Vector2f(unit.x, unit.y) * d, true, layerMask, o.z, zEnd, found) == 0)
        return 0;
    const bool forward = o.z < zEnd;
    std::sort(found.begin(), found.end(), [forward](const RaycastHit2D& a, const RaycastHit2D& b) {
        return forward ? DepthOf(*a.collider) < DepthOf(*b.collider) : DepthOf(*a.collider) > DepthOf(*b.collider);
    });
    const float s = forward ? 1.0f : -1.0f;
    const Ray unitRay(o, unit);
    for (RaycastHit2D& hit : found)
    {
        const float depth = DepthOf(*hit.collider);
        float t = 0.0f;
        if (!IntersectRayPlane(unitRay, Plane(Vector3f(0.0f, 0.0f, s), -s * depth), t))
            continue;
        const Vector2f p = start + Vector2f(unit.x, unit.y) * t;
        if (!hit.collider->OverlapPoint(p))
            continue;
        hit.centroid = hit.point = p;
        hit.distance = hit.fraction = k * t;
        hits.push_back(hit);
    }
    return int(hits.size());
}

int Physics2DManager::GetRayIntersectionHits(const Ray& ray, int layerMask, float distance, RaycastHit2D* hits,
                                             int maxCount)
{
    if (maxCount <= 0 || !hits)
        return 0;
    std::vector<RaycastHit2D> all;
    GetRayIntersectionAll(ray, layerMask, distance, all);
    const int count = std::min(maxCount, int(all.size()));
    std::copy(all.begin(), all.begin() + count, hits);
    return count;
}

Kyvex::GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    if (!hit.collider)
        return nullptr;
    if (Rigidbody2D* rigidbody = hit.collider->GetAttachedRigidbody())
        return rigidbody->GetGameObject();
    return hit.collider->GetGameObject();
}

Kyvex::GameObject* Physics2DManager::PickGameObject(const Ray& ray, float distance, uint32_t mask)
{
    RaycastHit2D hit;
    if (GetRayIntersectionHits(ray, int(mask), distance, &hit, 1) != 1)
        return nullptr;
    return GetHitGameObject(hit);
}
