// The physics manager's scene raycasts: the query filter, the closest hit
// and all hits along a ray.
#include <cmath>
#include <limits>

#include "Kits/Physics3D/CollisionMesh.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Physics/CastFilter.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/ShapeFilterData.h"

namespace
{
// This bounds one batch of touches, not the result: 300 touches could arrive as 128, 128 and 44,
// and all of them reach the hit vector.
constexpr uint32_t kRaycastTouchBufferSize = 128;
// The two filter flags are what ask the kit to call CastFilter's preFilter and postFilter; the
// other two let the ray meet static and dynamic actors.
constexpr uint16_t kQueryAll = physics3d::kQueryStatic | physics3d::kQueryDynamic | physics3d::kQueryPrefilter |
                               physics3d::kQueryPostfilter;
// The farthest a ray reaches: far enough for any scene, near enough that
// its end point stays a finite float.
constexpr float kMaxRaycastReach = 1e10f;

// Rays that can be cast: a finite origin, a finite direction of some
// length, a distance above 0 (+infinity and anything past the reach cast
// as far as the reach).
bool CastableRay(const Vector3f& origin, const Vector3f& direction, float& distance)
{
    const bool finite = std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
                        std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z);
    // The negated comparison also turns away a NaN distance, which a plain distance <= 0 test
    // would let through.
    if (!finite || SqrMagnitude(direction) <= 0.0f || !(distance > 0.0f))
        return false;
    // The caller's variable is changed in place, so the raycast that follows uses the clamped
    // value: +infinity becomes 1e10, while 50 stays 50.
    distance = std::min(distance, kMaxRaycastReach);
    return true;
}

void FillRaycastHit(const physics3d::RaycastHit& kitHit, RaycastHit& hit)
{
    // The cast relies on a shape's userData holding a Collider pointer; a pointer of another type
    // stored there would be misread.
    hit.collider = static_cast<Collider*>(kitHit.shape->userData);
    hit.point = FromKit(kitHit.position);
    hit.normal = FromKit(kitHit.normal);
    hit.distance = kitHit.distance;
    // The kit reports the cooked triangle; scripts see the source mesh's.
    const physics3d::Geometry& geometry = kitHit.shape->getGeometry();
    // Only a triangle mesh has a source triangle to look up, so a hit on other geometry gets -1.
    hit.faceID = geometry.type == physics3d::kGeometryTriangleMesh ? geometry.triangleMesh->getSourceTriangle(kitHit.faceIndex) : -1;
    hit.uv = Vector2f(kitHit.u, kitHit.v);
}

// Appends every batch of touches the kit hands over to the hit vector.
class RaycastCallback : public physics3d::RaycastBuffer
{
public:
    // The base keeps a raw pointer into the buffer's storage, so the buffer must not be resized or
    // destroyed while the query runs.
    RaycastCallback(std::vector<physics3d::RaycastHit>& buffer, std::vector<RaycastHit>& hits) : m_Hits(hits)
    {
        touches = buffer.data();
        maxTouches = uint32_t(buffer.size());
    }
    bool processTouches(const physics3d::RaycastHit* buffer, uint32_t count) override
    {
        Append(buffer, count);
        // Returning true lets the query go on after a full batch; the kit can then reuse the
        // buffer, as the hits have been copied out.
        return true;
    }
    void Append(const physics3d::RaycastHit* buffer, uint32_t count)
    {
        m_Hits.reserve(m_Hits.size() + count);
        for (uint32_t i = 0; i < count; ++i)
        {
            RaycastHit hit;
            FillRaycastHit(buffer[i], hit);
            m_Hits.push_back(hit);
        }
    }

private:
    std::vector<RaycastHit>& m_Hits;
};
} // namespace

int32_t CastFilter::preFilter(const physics3d::FilterData& queryData, const physics3d::Shape& shape,
                              const physics3d::RigidActor& actor)
{
    if (&actor == m_IgnoredActor)
        return physics3d::kQueryHitNone;
    // The tests run from cheap to costly, and the first that fails drops the shape before the ray
    // is tested against it exactly.
    if (shape.isTrigger() && !m_HitTriggers)
        return physics3d::kQueryHitNone;
    const physics3d::FilterData data = shape.getQueryFilterData();
    // Bit n of the mask admits layer n. With mask 0x14, layer 4 gives 0x14 >> 4 = 1 and passes,
    // while layer 3 gives 2, whose lowest bit is 0, and is dropped. The unsigned cast keeps a mask
    // with its top bit set from shifting in ones.
    if (PhysicsManager::IsPairIgnored(queryData, data) || !((uint32_t(m_LayerMask) >> (data.word0 & 31)) & 1u))
        return physics3d::kQueryHitNone;
    return m_HitType;
}

int32_t CastFilter::postFilter(const physics3d::FilterData&, const physics3d::RaycastHit& hit)
{
    // Drops a hit at distance 0, where the ray's origin already touches or lies inside the shape.
    return hit.distance > 0.0f ? m_HitType : physics3d::kQueryHitNone;
}

bool PhysicsManager::QueriesHitTriggers(int triggerInteraction) const
{
    // Values other than 1 and 2 follow the settings.
    return triggerInteraction == 2 || (triggerInteraction != 1 && m_QueriesHitTriggers);
}

bool PhysicsManager::RaycastClosest(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                                    int triggerInteraction, RaycastHit& hit)
{
    physics3d::Scene* scene = GetPhysicsScene();
    if (!scene || !CastableRay(origin, direction, distance))
        return false;
    // Blocking hits make the kit keep just the nearest one.
    CastFilter filter(physics3d::kQueryHitBlock, layerMask, QueriesHitTriggers(triggerInteraction));
    physics3d::QueryFilterData filterData;
    filterData.flags = kQueryAll;
    physics3d::RaycastBuffer hits;
    // The direction is normalized so that distance counts in world units: (0, 0, 5) with distance
    // 10 reaches 10, not 50. On failure hit is left as the caller passed it.
    if (!scene->raycast(ToKit(origin), ToKit(Normalize(direction)), distance, hits, filterData, &filter) || !hits.hasBlock)
        return false;
    FillRaycastHit(hits.block, hit);
    return true;
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Vector3f& origin, const Vector3f& direction,
                                                          float distance, int layerMask, int triggerInteraction)
{
    // Cleared before the checks, so a ray that can't be cast returns an empty list instead of the
    // last call's hits. The returned reference is to this member, so the next call overwrites what
    // the caller sees.
    m_RaycastAllHits.clear();
    physics3d::Scene* scene = GetPhysicsScene();
    if (!scene || !CastableRay(origin, direction, distance))
        return m_RaycastAllHits;
    if (m_RaycastTouchBuffer.size() != kRaycastTouchBufferSize)
        m_RaycastTouchBuffer.resize(kRaycastTouchBufferSize);
    // Touching hits don't stop the ray, so shapes behind the first are reported too, in the order
    // the kit hands them over.
    CastFilter filter(physics3d::kQueryHitTouch, layerMask, QueriesHitTriggers(triggerInteraction));
    physics3d::QueryFilterData filterData;
    filterData.flags = kQueryAll;
    RaycastCallback callback(m_RaycastTouchBuffer, m_RaycastAllHits);
    scene->raycast(ToKit(origin), ToKit(Normalize(direction)), distance, callback, filterData, &filter);
    // Takes in the touches still counted in the buffer when the query returns; a count of 0 adds
    // nothing.
    callback.Append(callback.touches, callback.nbTouches);
    return m_RaycastAllHits;
}
