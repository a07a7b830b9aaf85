/*
 * Adds contact points for both end spheres of a capsule to those Bullet's own capsule-box
 * algorithm finds. The registered create function builds Bullet's algorithm for the pair and hands
 * it to a wrapper, which owns it from then on. When the pair is processed the inner algorithm runs
 * first, then both end spheres are measured against the box through the CapsuleEndTarget
 * interface. The end-sphere code knows nothing of boxes, so another shape can be served by
 * supplying its own nearest point.
 */
#include "Kits/Physics3D/CapsuleContacts.h"

#include <new>

#include "BulletCollision/BroadphaseCollision/btBroadphaseProxy.h"
#include "BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h"
#include "BulletCollision/CollisionDispatch/btCollisionConfiguration.h"
#include "BulletCollision/CollisionDispatch/btCollisionCreateFunc.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h"
#include "BulletCollision/CollisionDispatch/btManifoldResult.h"
#include "BulletCollision/CollisionShapes/btBoxShape.h"
#include "BulletCollision/CollisionShapes/btCapsuleShape.h"
#include "Kits/Physics3D/RigidActor.h"
#include "LinearMath/btTransform.h"

namespace physics3d
{
void AddCapsuleEndContacts(const btCapsuleShape& capsule, const btTransform& frame, const CapsuleEndTarget& target,
                           btScalar reach, bool capsuleSecond, btDiscreteCollisionDetectorInterface::Result& result)
{
    const btScalar radius = capsule.getRadius();
    // Half the cylinder's length along the capsule's axis in world space. A half height of 0.5
    // lying along x puts the sphere centres 0.5 either side of the origin.
    const btVector3 axis = frame.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
    for (const btScalar side : {1.0f, -1.0f})
    {
        const btVector3 centre = frame.getOrigin() + axis * side;
        btVector3 nearest;
        if (!target.nearest(centre, nearest))
            continue;
        const btVector3 apart = centre - nearest;
        const btScalar distance = apart.length();
        // A centre on the surface gives no direction for the normal, which is found by dividing by
        // this distance.
        if (distance < SIMD_EPSILON)
            continue;
        // Signed gap, negative in overlap: with radius 0.3, a centre 0.29 away gives -0.01 and one
        // 0.32 away gives 0.02, still added when reach is at least 0.02.
        const btScalar depth = distance - radius;
        if (depth > reach)
            continue;
        const btVector3 normal = apart / distance;
        // Bullet takes the normal as pointing from the second body to the first, with the point on
        // the second body, so both depend on the pair's order.
        if (capsuleSecond)  // from the capsule to the target, the point on the capsule
            result.addContactPoint(-normal, centre - normal * radius, depth);
        else
            result.addContactPoint(normal, nearest, depth);
    }
}

btVector3 NearestOnTriangle(const btVector3* corners, const btVector3& point)
{
    // By the region of the triangle's plane the point projects into.
    const btVector3 &a = corners[0], &b = corners[1], &c = corners[2];
    const btVector3 ab = b - a, ac = c - a, ap = point - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const btVector3 bp = point - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    // Unscaled weight of corner c; zero or less puts the projected point on or beyond edge ab.
    // With a (0,0,0), b (2,0,0), c (0,2,0) and the point (1,-1,3), d1 is 2, d3 is -2 and vc is -8,
    // so the answer is halfway along ab, (1,0,0).
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = point - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Scales the weights to fractions that sum to 1; a's share is implied by starting from a.
    const btScalar denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

namespace
{
// A box's nearest point: the point clamped to the box in its frame.
class BoxTarget final : public CapsuleEndTarget
{
public:
    BoxTarget(const btBoxShape& box, const btTransform& frame) : m_Half(box.getHalfExtentsWithMargin()), m_Frame(frame) {}
    bool nearest(const btVector3& point, btVector3& nearest) const override
    {
        const btVector3 local = m_Frame.invXform(point);
        btVector3 clamped = local;
        clamped.setMax(-m_Half);
        clamped.setMin(m_Half);
        // Clamping leaves a coordinate within range unchanged, so exact equality means the point
        // is inside or on the box. With half extents of 1, (0.5, 1.4, 0) becomes (0.5, 1, 0) and
        // differs.
        if (clamped == local)
            return false;
        nearest = m_Frame * clamped;
        return true;
    }

private:
    btVector3 m_Half;
    // Held by reference, so the transform must outlive the target.
    const btTransform& m_Frame;
};

// Bullet's own capsule-box algorithm, then the ends' points into its manifold.
class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm
{
public:
    CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, btCollisionAlgorithm* bullets)
        : btActivatingCollisionAlgorithm(info, body0, body1), m_Bullets(bullets)
    {
    }
    ~CapsuleBoxAlgorithm() override
    {
        // The inner algorithm lives in the dispatcher's memory, so it is destroyed by hand and its
        // storage given back, in that order, instead of being deleted.
        m_Bullets->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(m_Bullets);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        // This must come first: the end points go into the manifold the inner algorithm sets on
        // the result, and without one there is nowhere to add them.
        m_Bullets->processCollision(body0, body1, info, result);
        if (!result->getPersistentManifold())
            return;
        const bool capsuleSecond = body0->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* capsule = capsuleSecond ? body1 : body0;
        const btCollisionObjectWrapper* box = capsuleSecond ? body0 : body1;
        const BoxTarget target(*static_cast<const btBoxShape*>(box->getCollisionShape()), box->getWorldTransform());
        const btScalar reach = RigidActor::ContactDistance(*body0->getCollisionObject(), *body1->getCollisionObject());
        AddCapsuleEndContacts(*static_cast<const btCapsuleShape*>(capsule->getCollisionShape()), capsule->getWorldTransform(),
                              target, reach, capsuleSecond, *result);
    }

    // The kit sweeps continuous bodies itself (SweptDynamicsWorld).
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override
    {
        // A fraction of 1 reports no impact before the end of the step.
        return 1.0f;
    }

    // The end points share the inner algorithm's manifold, so its list is complete.
    void getAllContactManifolds(btManifoldArray& manifolds) override { m_Bullets->getAllContactManifolds(manifolds); }

private:
    btCollisionAlgorithm* m_Bullets;
};

struct CapsuleBoxCreateFunc : btCollisionAlgorithmCreateFunc
{
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override
    {
        auto& dispatcher = *static_cast<btCollisionDispatcher*>(info.m_dispatcher1);
        // Asks the configuration, not the dispatcher's own table: registration has replaced the
        // table's entry with this function, and looking there would make it call itself without
        // end.
        btCollisionAlgorithmCreateFunc* bullets = dispatcher.getCollisionConfiguration()->getCollisionAlgorithmCreateFunc(
            body0->getCollisionShape()->getShapeType(), body1->getCollisionShape()->getShapeType());
        btCollisionAlgorithm* inner = bullets->CreateCollisionAlgorithm(info, body0, body1);
        void* memory = dispatcher.allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
        return new (memory) CapsuleBoxAlgorithm(info, body0, body1, inner);
    }
};

// Stateless: every dispatcher may share it.
CapsuleBoxCreateFunc gCapsuleBox;
} // namespace

void UseCapsuleContacts(btCollisionDispatcher& dispatcher)
{
    // The table is indexed by ordered type pair, so each order needs its own entry.
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &gCapsuleBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &gCapsuleBox);
}
} // namespace physics3d
