/*
 * Answers raycasts and box overlaps in two stages: Bullet narrows the world to candidates, then
 * the kit's flags and filter callback decide what is reported. A raycast gathers whole actors from
 * the broadphase, tests their shapes against the kit geometry, sorts the hits and walks them from
 * the nearest. An overlap runs Bullet's contact test with a temporary box and maps contact points
 * back to shapes. Both find the kit actor through the collision object's user pointer.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "BulletCollision/CollisionShapes/btBoxShape.h"
#include "BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/GeometryQuery.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
namespace
{
// Only kActorTypeStatic answers to the static bit; any other type needs kQueryDynamic.
bool IsWanted(const RigidActor& actor, const QueryFilterData& filterData)
{
    return (actor.getType() == kActorTypeStatic ? filterData.flags & kQueryStatic : filterData.flags & kQueryDynamic) != 0;
}

RigidActor* ActorOf(const btCollisionObject* object)
{
    return static_cast<RigidActor*>(object->getUserPointer());
}

// The shape's own flag comes first, so the callback is not asked about a shape without
// kShapeSceneQuery. A callback without kQueryPrefilter in the flags is not asked either, and the
// shape blocks.
int32_t PreFilter(const Shape& shape, const QueryFilterData& filterData, QueryFilterCallback* filter)
{
    if (!(shape.getFlags() & kShapeSceneQuery))
        return kQueryHitNone;
    if (filter && (filterData.flags & kQueryPrefilter))
        return filter->preFilter(filterData.data, shape, *shape.getActor());
    return kQueryHitBlock;
}

// The actors whose bounds the ray passes through, each once, in the order
// the broadphase meets them.
struct RayCandidates : btBroadphaseRayCallback
{
    // Fills the fields the broadphase ray test reads. From (0, 10, 0) to (0, -10, 0) the direction
    // is (0, -1, 0), the y inverse -1 with sign 1, and m_lambda_max 20, the ray's length.
    RayCandidates(const btVector3& from, const btVector3& to, const QueryFilterData& filterData) : filterData(filterData)
    {
        const btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i)
        {
            // Dividing by zero would give infinity, and infinity times zero is NaN in the bounds
            // test; a large finite value avoids both.
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = direction.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        RigidActor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // An actor listed twice would have its shapes tested and reported twice.
        if (IsWanted(*actor, filterData) && std::find(actors.begin(), actors.end(), actor) == actors.end())
            actors.push_back(actor);
        return true;
    }

    const QueryFilterData& filterData;
    std::vector<RigidActor*> actors;
};

// Every shape of the candidate actors the ray meets, nearest first.
std::vector<RaycastHit> ExactHits(const std::vector<RigidActor*>& actors, const Vec3& origin, const Vec3& direction,
                                  float distance)
{
    std::vector<RaycastHit> hits;
    std::vector<Shape*> shapes;
    for (RigidActor* actor : actors)
    {
        shapes.resize(actor->getNbShapes());
        actor->getShapes(shapes.data(), uint32_t(shapes.size()));
        const btTransform actorPose = ToBullet(actor->getGlobalPose());
        for (Shape* shape : shapes)
        {
            RaycastHit hit;
            const Pose pose = FromBullet(actorPose * ToBullet(shape->getLocalPose()));
            if (!RaycastGeometry(shape->getGeometry(), pose, origin, direction, distance, hit))
                continue;
            hit.shape = shape;
            hit.actor = actor;
            hits.push_back(hit);
        }
    }
    // The walk in raycast stops at the first block, so it depends on this order; the stable sort
    // leaves equal distances in candidate order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

// Collects the shapes the query box overlaps.
struct OverlapShapes : btCollisionWorld::ContactResultCallback
{
    OverlapShapes(const btCollisionObject& box, const QueryFilterData& filterData) : box(box), filterData(filterData) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return IsWanted(*ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), filterData);
    }

    // Bullet may pass the box on either side, so the other object and its child index come from
    // the side that is not the box. A positive distance means the two are still apart; the set
    // folds many points into one shape.
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override
    {
        const bool firstIsBox = wrap0->getCollisionObject() == &box;
        const btCollisionObject* other = firstIsBox ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        if (point.getDistance() <= 0.0f)
            if (Shape* shape = ActorOf(other)->shapeOfChild(*other, firstIsBox ? index1 : index0))
                shapes.insert(shape);
        return 0;
    }

    const btCollisionObject& box;
    const QueryFilterData& filterData;
    std::set<Shape*> shapes;
};

// The tolerance is on the squared length: 1.0004 gives about 1.0008 and passes, 1.001 gives about
// 1.002 and fails.
bool IsUnit(const Vec3& v)
{
    return IsFinite(v) && std::fabs(v.x * v.x + v.y * v.y + v.z * v.z - 1.0f) < 1e-3f;
}
} // namespace

bool Scene::raycast(const Vec3& origin, const Vec3& unitDirection, float distance, RaycastBuffer& hits,
                    const QueryFilterData& filterData, QueryFilterCallback* filter) const
{
    // Cleared before the checks, so a refused ray reports no old result. hits.block keeps its old
    // content and counts only with hasBlock set.
    hits.nbTouches = 0;
    hits.hasBlock = false;
    if (!IsFinite(origin) || !IsUnit(unitDirection) || !IsFinite(distance) || distance <= 0.0f)
    {
        PHYSICS3D_INVALID_PARAMETER("Scene::raycast: invalid origin, direction or distance");
        return false;
    }
    const btVector3 from = ToBullet(origin);
    const btVector3 to = from + ToBullet(unitDirection) * distance;
    RayCandidates candidates(from, to, filterData);
    bulletWorld().getBroadphase()->rayTest(from, to, candidates);
    bool reported = false;
    bool takesTouches = hits.maxTouches > 0;
    for (const RaycastHit& hit : ExactHits(candidates.actors, origin, unitDirection, distance))
    {
        // Both filters run on exact hits, nearest first, so the callback sees neither shapes the
        // ray misses nor those behind the block. The post-filter's answer replaces the
        // pre-filter's.
        int32_t type = hit.shape ? PreFilter(*hit.shape, filterData, filter) : kQueryHitNone;
        if (type != kQueryHitNone && filter && (filterData.flags & kQueryPostfilter))
            type = filter->postFilter(filterData.data, hit);
        if (type == kQueryHitTouch && takesTouches)
        {
            if (hits.nbTouches == hits.maxTouches)
            {
                // With maxTouches 2 and three touches, the third hands over the first two; on true
                // it is stored at index 0 and nbTouches ends at 1. On false both stay, and the
                // loop goes on only to find a block.
                takesTouches = hits.processTouches(hits.touches, hits.nbTouches);
                if (!takesTouches)
                    continue;
                hits.nbTouches = 0;
            }
            hits.touches[hits.nbTouches++] = hit;
            reported = true;
        }
        else if (type == kQueryHitBlock)
        {
            hits.hasBlock = true;
            hits.block = hit;
            break;  // hits are sorted: the nearest block ends the ray
        }
    }
    hits.finalizeQuery();
    return hits.hasBlock || reported;
}

// Appends to shapes without clearing it and returns only the number added. Touch and block count
// alike, and kQueryPostfilter is not looked at. Results come in pointer order, which carries no
// meaning.
uint32_t Scene::overlapBox(const Vec3& halfExtents, const Pose& pose, std::vector<Shape*>& shapes,
                           const QueryFilterData& filterData, QueryFilterCallback* filter) const
{
    if (!Shape::IsValid(Geometry::Box(halfExtents)) || !IsValid(pose))
    {
        PHYSICS3D_INVALID_PARAMETER("Scene::overlapBox: invalid box or pose");
        return 0;
    }
    btBoxShape boxShape(ToBullet(halfExtents));
    btCollisionObject box;
    box.setCollisionShape(&boxShape);
    box.setWorldTransform(ToBullet(pose));
    OverlapShapes overlaps(box, filterData);
    bulletWorld().contactTest(&box, overlaps);
    uint32_t count = 0;
    for (Shape* shape : overlaps.shapes)
        if (PreFilter(*shape, filterData, filter) != kQueryHitNone)
        {
            shapes.push_back(shape);
            ++count;
        }
    return count;
}
} // namespace physics3d
