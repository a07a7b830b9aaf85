#include <algorithm>
#include <cmath>
#include <set>

#include "BulletCollision/CollisionShapes/btBoxShape.h"
#include "BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
namespace
{
bool IsWanted(const RigidActor& actor, const QueryFilterData& filterData)
{
    return (actor.getType() == kActorTypeStatic ? filterData.flags & kQueryStatic : filterData.flags & kQueryDynamic) != 0;
}

RigidActor* ActorOf(const btCollisionObject* object)
{
    return static_cast<RigidActor*>(object->getUserPointer());
}

int32_t PreFilter(const Shape& shape, const QueryFilterData& filterData, QueryFilterCallback* filter)
{
    if (!(shape.getFlags() & kShapeSceneQuery))
        return kQueryHitNone;
    if (filter && (filterData.flags & kQueryPrefilter))
        return filter->preFilter(filterData.data, shape, *shape.getActor());
    return kQueryHitBlock;
}

// Collects every hit along the ray, with the shape it hit.
struct AllHits : btCollisionWorld::RayResultCallback
{
    AllHits(const QueryFilterData& filterData, const btVector3& from, const btVector3& to)
        : filterData(filterData), from(from), to(to)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return IsWanted(*ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), filterData);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        const btCollisionObject* object = result.m_collisionObject;
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
        RaycastHit hit;
        hit.actor = ActorOf(object);
        hit.shape = hit.actor->shapeOfChild(*object, child);
        const btVector3 normal =
            normalInWorldSpace ? result.m_hitNormalLocal : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        hit.normal = FromBullet(normal.normalized());
        hit.position = FromBullet(from.lerp(to, result.m_hitFraction));
        hit.distance = result.m_hitFraction;  // scaled by the caller
        hits.push_back(hit);
        return m_closestHitFraction;  // keep going: every hit is wanted
    }

    const QueryFilterData& filterData;
    btVector3 from, to;
    std::vector<RaycastHit> hits;
};

// Collects the shapes the query box overlaps.
struct OverlapShapes : btCollisionWorld::ContactResultCallback
{
    OverlapShapes(const btCollisionObject& box, const QueryFilterData& filterData) : box(box), filterData(filterData) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return IsWanted(*ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), filterData);
    }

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

bool IsUnit(const Vec3& v)
{
    return IsFinite(v) && std::fabs(v.x * v.x + v.y * v.y + v.z * v.z - 1.0f) < 1e-3f;
}
} // namespace

bool Scene::raycast(const Vec3& origin, const Vec3& unitDirection, float distance, RaycastBuffer& hits,
                    const QueryFilterData& filterData, QueryFilterCallback* filter) const
{
    hits.nbTouches = 0;
    hits.hasBlock = false;
    if (!IsFinite(origin) || !IsUnit(unitDirection) || !IsFinite(distance) || distance <= 0.0f)
    {
        PHYSICS3D_INVALID_PARAMETER("Scene::raycast: invalid origin, direction or distance");
        return false;
    }
    const btVector3 from = ToBullet(origin);
    const btVector3 to = from + ToBullet(unitDirection) * distance;
    AllHits all(filterData, from, to);
    bulletWorld().rayTest(from, to, all);
    for (RaycastHit& hit : all.hits)
        hit.distance *= distance;
    std::sort(all.hits.begin(), all.hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    std::vector<RaycastHit> touches;
    for (const RaycastHit& hit : all.hits)
    {
        int32_t type = hit.shape ? PreFilter(*hit.shape, filterData, filter) : kQueryHitNone;
        if (type != kQueryHitNone && filter && (filterData.flags & kQueryPostfilter))
            type = filter->postFilter(filterData.data, hit);
        if (type == kQueryHitTouch)
            touches.push_back(hit);
        else if (type == kQueryHitBlock)
        {
            hits.hasBlock = true;
            hits.block = hit;
            break;  // hits are sorted: the nearest block ends the ray
        }
    }
    for (const RaycastHit& touch : touches)
        if (hits.nbTouches < hits.maxTouches)
            hits.touches[hits.nbTouches++] = touch;
    return hits.hasBlock || hits.nbTouches > 0;
}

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
