#include "Kits/Physics3D/BoxContacts.h"

#include <new>

#include "BulletCollision/BroadphaseCollision/btBroadphaseProxy.h"
#include "BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h"
#include "BulletCollision/CollisionDispatch/btBoxBoxDetector.h"
#include "BulletCollision/CollisionDispatch/btCollisionCreateFunc.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h"
#include "BulletCollision/CollisionDispatch/btManifoldResult.h"
#include "BulletCollision/CollisionShapes/btBoxShape.h"
#include "BulletCollision/CollisionShapes/btConvexPolyhedron.h"
#include "BulletCollision/NarrowPhaseCollision/btPersistentManifold.h"
#include "BulletCollision/NarrowPhaseCollision/btPolyhedralContactClipping.h"
#include "Kits/Physics3D/RigidActor.h"

namespace physics3d
{
namespace
{
// Half the box's extent along the unit `axis`.
btScalar RadiusAlong(const btVector3& half, const btMatrix3x3& basis, const btVector3& axis)
{
    return half.x() * btFabs(axis.dot(basis.getColumn(0))) + half.y() * btFabs(axis.dot(basis.getColumn(1))) +
           half.z() * btFabs(axis.dot(basis.getColumn(2)));
}

// The widest gap between boxes a and b over the axes that can part them
// (each box's face normals, the cross products of their edges), negative
// when they overlap on every one; `axis` gets that axis pointing from b
// to a. An edge axis wins only by more than a hair, so boxes whose faces
// face each other part along a face's own normal and not along a cross
// product that rounding tilted.
btScalar WidestGap(const btVector3& halfA, const btTransform& frameA, const btVector3& halfB, const btTransform& frameB,
                   btVector3& axis)
{
    constexpr btScalar kEdgeAxisMargin = 1e-4f;  // metres
    const btVector3 between = frameA.getOrigin() - frameB.getOrigin();
    btScalar widest = -BT_LARGE_FLOAT;
    auto test = [&](btVector3 candidate, btScalar margin) {
        const btScalar length2 = candidate.length2();
        if (length2 < 1e-6f)  // parallel edges
            return;
        candidate /= btSqrt(length2);
        const btScalar along = candidate.dot(between);
        const btScalar gap =
            btFabs(along) - RadiusAlong(halfA, frameA.getBasis(), candidate) - RadiusAlong(halfB, frameB.getBasis(), candidate);
        if (gap > widest + margin)
        {
            widest = gap;
            axis = along < 0.0f ? -candidate : candidate;
        }
    };
    for (int i = 0; i < 3; ++i)
    {
        test(frameA.getBasis().getColumn(i), 0.0f);
        test(frameB.getBasis().getColumn(i), 0.0f);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            test(frameA.getBasis().getColumn(i).cross(frameB.getBasis().getColumn(j)), kEdgeAxisMargin);
    return widest;
}

// The points a clipped face yields (up to seven), passed on as at most
// four: a manifold holds four, and more points than that each step would
// replace one of its points with another every step, each new one starting
// without the impulse the old one carried, so the box would rock. The four
// are the same from step to step while the box rests: the deepest (or,
// when they lie within a millimetre of each other's depth, the one
// farthest from their middle), the one farthest from it, and the two that
// span the most area on either side of the line through those.
class ClippedPoints final : public btDiscreteCollisionDetectorInterface::Result
{
public:
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3& point, btScalar depth) override
    {
        if (m_Count < kMost)
        {
            m_Points[m_Count] = point;
            m_Depths[m_Count] = depth;
            ++m_Count;
        }
    }

    void passOn(const btVector3& normal, btDiscreteCollisionDetectorInterface::Result& result) const
    {
        if (m_Count <= 4)
        {
            for (int i = 0; i < m_Count; ++i)
                result.addContactPoint(normal, m_Points[i], m_Depths[i]);
            return;
        }
        constexpr btScalar kSameDepth = 0.001f;  // metres
        btScalar deepest = BT_LARGE_FLOAT;
        btVector3 middle(0, 0, 0);
        for (int i = 0; i < m_Count; ++i)
        {
            deepest = btMin(deepest, m_Depths[i]);
            middle += m_Points[i];
        }
        middle /= btScalar(m_Count);
        int first = -1;
        for (int i = 0; i < m_Count; ++i)
            if (m_Depths[i] <= deepest + kSameDepth &&
                (first < 0 || (m_Points[i] - middle).length2() > (m_Points[first] - middle).length2()))
                first = i;
        int second = first == 0 ? 1 : 0;
        for (int i = 0; i < m_Count; ++i)
            if (i != first && (m_Points[i] - m_Points[first]).length2() > (m_Points[second] - m_Points[first]).length2())
                second = i;
        int left = -1, right = -1;
        btScalar most = 0.0f, least = 0.0f;
        const btVector3 line = m_Points[second] - m_Points[first];
        for (int i = 0; i < m_Count; ++i)
        {
            const btScalar area = line.cross(m_Points[i] - m_Points[first]).dot(normal);
            if (area > most)
            {
                most = area;
                left = i;
            }
            if (area < least)
            {
                least = area;
                right = i;
            }
        }
        for (const int i : {first, second, left, right})
            if (i >= 0)
                result.addContactPoint(normal, m_Points[i], m_Depths[i]);
    }

private:
    static constexpr int kMost = 8;  // a triangle clipped by a box's four sides
    btVector3 m_Points[kMost];
    btScalar m_Depths[kMost] = {};
    int m_Count = 0;
};

// Bullet's box-box test for boxes that overlap; face points with their gap
// for boxes that are apart by no more than the pair's contact distance.
class BoxContactAlgorithm final : public btActivatingCollisionAlgorithm
{
public:
    BoxContactAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1)
        : btActivatingCollisionAlgorithm(info, body0, body1), m_Manifold(info.m_manifold)
    {
        if (!m_Manifold && m_dispatcher->needsCollision(body0->getCollisionObject(), body1->getCollisionObject()))
        {
            m_Manifold = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
            m_OwnsManifold = true;
        }
    }
    ~BoxContactAlgorithm() override
    {
        if (m_OwnsManifold && m_Manifold)
            m_dispatcher->releaseManifold(m_Manifold);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        if (!m_Manifold)
            return;
        result->setPersistentManifold(m_Manifold);
        const auto* box0 = static_cast<const btBoxShape*>(body0->getCollisionShape());
        const auto* box1 = static_cast<const btBoxShape*>(body1->getCollisionShape());
        const btTransform& frame0 = body0->getWorldTransform();
        const btTransform& frame1 = body1->getWorldTransform();
        btVector3 axis;
        const btScalar gap =
            WidestGap(box0->getHalfExtentsWithMargin(), frame0, box1->getHalfExtentsWithMargin(), frame1, axis);
        const btScalar reach = RigidActor::ContactDistance(*body0->getCollisionObject(), *body1->getCollisionObject());
        if (gap <= 0.0f)
        {
            btDiscreteCollisionDetectorInterface::ClosestPointInput input;
            input.m_transformA = frame0;
            input.m_transformB = frame1;
            btBoxBoxDetector detector(box0, box1);
            detector.getClosestPoints(input, *result, info.m_debugDraw);
        }
        else if (gap <= reach && box0->getConvexPolyhedron() && box1->getConvexPolyhedron())
        {
            btVertexArray face, scratch;
            btPolyhedralContactClipping::clipHullAgainstHull(axis, *box0->getConvexPolyhedron(), *box1->getConvexPolyhedron(),
                                                             frame0, frame1, -BT_LARGE_FLOAT, reach, face, scratch, *result);
        }
        if (m_OwnsManifold)
            result->refreshContactPoints();
    }

    // The kit sweeps continuous bodies itself (SweptDynamicsWorld).
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override
    {
        return 1.0f;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (m_Manifold && m_OwnsManifold)
            manifolds.push_back(m_Manifold);
    }

private:
    btPersistentManifold* m_Manifold;
    bool m_OwnsManifold = false;
};

struct BoxContactCreateFunc : btCollisionAlgorithmCreateFunc
{
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override
    {
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxContactAlgorithm));
        return new (memory) BoxContactAlgorithm(info, body0, body1);
    }
};

// Stateless: every dispatcher may share it.
BoxContactCreateFunc gBoxBox;
} // namespace

void UseBoxContacts(btCollisionDispatcher& dispatcher)
{
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &gBoxBox);
}

bool AddBoxTriangleContacts(const btBoxShape& box, const btTransform& frame, const btVector3* corners, btScalar reach,
                            btManifoldResult& result)
{
    btVector3 normal = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
    if (normal.length2() < 1e-12f || !box.getConvexPolyhedron())
        return false;
    normal.normalize();
    // Triangles are two-sided: the box's side of the plane is its front.
    btScalar centre = normal.dot(frame.getOrigin() - corners[0]);
    if (centre < 0.0f)
    {
        normal = -normal;
        centre = -centre;
    }
    const btScalar gap = centre - RadiusAlong(box.getHalfExtentsWithMargin(), frame.getBasis(), normal);
    if (gap > reach)
        return true;
    if (gap < -reach)
        return false;
    btVertexArray face, scratch;
    face.push_back(corners[0]);
    face.push_back(corners[1]);
    face.push_back(corners[2]);
    ClippedPoints clipped;
    btPolyhedralContactClipping::clipFaceAgainstHull(normal, *box.getConvexPolyhedron(), frame, face, scratch, -BT_LARGE_FLOAT,
                                                     reach, clipped);
    clipped.passOn(normal, result);
    return true;
}
} // namespace physics3d
