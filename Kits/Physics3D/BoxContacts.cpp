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
#include "BulletCollision/NarrowPhaseCollision/btPersistentManifold.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/SpanningPoints.h"

namespace physics3d
{
namespace
{
// An edge axis wins over a face's only by more than this (metres), so
// shapes whose faces face each other part along a face's own normal and
// not along a cross product that rounding tilted.
constexpr btScalar kEdgeAxisMargin = 1e-4f;

// A convex polygon in world space: a triangle or a box's face, clipped by
// up to four planes.
struct Polygon
{
    static constexpr int kMost = 8;
    btVector3 points[kMost];
    int count = 0;

    // Keeps the part where (p . normal) <= offset.
    void clip(const btVector3& normal, btScalar offset)
    {
        Polygon kept;
        for (int i = 0; i < count; ++i)
        {
            const btVector3& from = points[i];
            const btVector3& to = points[(i + 1) % count];
            const btScalar a = from.dot(normal) - offset;
            const btScalar b = to.dot(normal) - offset;
            if (a <= 0.0f)
                kept.add(from);
            if ((a < 0.0f) != (b < 0.0f) && a != b)
                kept.add(from + (to - from) * (a / (a - b)));
        }
        *this = kept;
    }
    void add(const btVector3& point)
    {
        if (count < kMost)
            points[count++] = point;
    }
};

// The points a clipped face yields (up to eight), passed on as at most
// four (SpanningPoints.h): a manifold holds four, and more points than
// that each step would replace one of its points with another every step,
// each new one starting without the impulse the old one carried, so the
// box would rock.
class ClippedPoints
{
public:
    void add(const btVector3& point, btScalar depth)
    {
        if (m_Count < Polygon::kMost)
        {
            m_Points[m_Count] = point;
            m_Depths[m_Count] = depth;
            ++m_Count;
        }
    }

    // normal: from the points' side to the box, as Bullet's results take it.
    void passOn(const btVector3& normal, btManifoldResult& result) const
    {
        int chosen[kMostSpanningPoints];
        const int count = ChooseSpanningPoints(m_Points, m_Depths, m_Count, normal, chosen);
        for (int i = 0; i < count; ++i)
            result.addContactPoint(normal, m_Points[chosen[i]], m_Depths[chosen[i]]);
    }

private:
    btVector3 m_Points[Polygon::kMost];
    btScalar m_Depths[Polygon::kMost] = {};
    int m_Count = 0;
};

// Clips `polygon` (the other shape's, beyond or in the box's face that
// looks against `normal`) to that face's four sides and passes on the
// points no further than `reach` (metres) out of the face, each with that
// distance (negative inside the box).
void ClipToFace(const btVector3& half, const btTransform& frame, const btVector3& normal, Polygon polygon, btScalar reach,
                btManifoldResult& result)
{
    const btMatrix3x3& basis = frame.getBasis();
    int face = 0;
    for (int i = 1; i < 3; ++i)
        if (btFabs(basis.getColumn(i).dot(normal)) > btFabs(basis.getColumn(face).dot(normal)))
            face = i;
    const btVector3 outward = basis.getColumn(face) * (basis.getColumn(face).dot(normal) > 0.0f ? -1.0f : 1.0f);
    const btScalar faceOffset = outward.dot(frame.getOrigin()) + half[face];
    for (int side = 1; side < 3; ++side)
    {
        const int i = (face + side) % 3;
        const btVector3& along = basis.getColumn(i);
        const btScalar centre = along.dot(frame.getOrigin());
        polygon.clip(along, centre + half[i]);
        polygon.clip(-along, -centre + half[i]);
    }
    ClippedPoints clipped;
    for (int i = 0; i < polygon.count; ++i)
    {
        const btScalar depth = outward.dot(polygon.points[i]) - faceOffset;
        if (depth <= reach)
            clipped.add(polygon.points[i], depth);
    }
    clipped.passOn(normal, result);
}

// Tests a candidate axis that parts two shapes whose extents along it are
// [lowA, highA] and [lowB, highB]: keeps the widest gap and its axis,
// pointing from b to a. False when the gap is wider than `reach`.
struct WidestGap
{
    btScalar gap = -BT_LARGE_FLOAT;
    btVector3 axis{0, 0, 0};

    bool test(const btVector3& candidate, btScalar lowA, btScalar highA, btScalar lowB, btScalar highB, btScalar margin,
              btScalar reach)
    {
        const btScalar aboveB = lowA - highB;
        const btScalar belowB = lowB - highA;
        const btScalar candidateGap = btMax(aboveB, belowB);
        if (candidateGap > reach)
            return false;
        if (candidateGap > gap + margin)
        {
            gap = candidateGap;
            axis = aboveB >= belowB ? candidate : -candidate;
        }
        return true;
    }
};

// Half the box's extent along the unit `axis`.
btScalar RadiusAlong(const btVector3& half, const btMatrix3x3& basis, const btVector3& axis)
{
    return half.x() * btFabs(axis.dot(basis.getColumn(0))) + half.y() * btFabs(axis.dot(basis.getColumn(1))) +
           half.z() * btFabs(axis.dot(basis.getColumn(2)));
}

// The widest gap between boxes a and b over the fifteen axes that can part
// them (each box's face normals, the cross products of their edges); false
// as soon as one parts them by more than `reach`.
bool BoxGap(const btVector3& halfA, const btTransform& frameA, const btVector3& halfB, const btTransform& frameB, btScalar reach,
            WidestGap& widest)
{
    const btMatrix3x3& a = frameA.getBasis();
    const btMatrix3x3& b = frameB.getBasis();
    btScalar r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = a.getColumn(i).dot(b.getColumn(j));
            absR[i][j] = btFabs(r[i][j]) + 1e-6f;
        }
    const btVector3 between = frameA.getOrigin() - frameB.getOrigin();
    const btScalar t[3] = {between.dot(a.getColumn(0)), between.dot(a.getColumn(1)), between.dot(a.getColumn(2))};
    for (int i = 0; i < 3; ++i)
    {
        const btScalar radius = halfB[0] * absR[i][0] + halfB[1] * absR[i][1] + halfB[2] * absR[i][2];
        if (!widest.test(a.getColumn(i), t[i] - halfA[i], t[i] + halfA[i], -radius, radius, 0.0f, reach))
            return false;
    }
    for (int j = 0; j < 3; ++j)
    {
        const btScalar radius = halfA[0] * absR[0][j] + halfA[1] * absR[1][j] + halfA[2] * absR[2][j];
        const btScalar centre = between.dot(b.getColumn(j));
        if (!widest.test(b.getColumn(j), centre - radius, centre + radius, -halfB[j], halfB[j], 0.0f, reach))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const btScalar length = btSqrt(btMax(btScalar(0.0f), 1.0f - r[i][j] * r[i][j]));
            if (length < 1e-3f)  // parallel edges: a face axis stands for them
                continue;
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar radiusA = (halfA[i1] * absR[i2][j] + halfA[i2] * absR[i1][j]) / length;
            const btScalar radiusB = (halfB[j1] * absR[i][j2] + halfB[j2] * absR[i][j1]) / length;
            const btScalar centre = (t[i2] * r[i1][j] - t[i1] * r[i2][j]) / length;
            const btVector3 candidate = a.getColumn(i).cross(b.getColumn(j)) / length;
            if (!widest.test(candidate, centre - radiusA, centre + radiusA, -radiusB, radiusB, kEdgeAxisMargin, reach))
                return false;
        }
    return true;
}

// Passes points on and counts them.
struct CountingResult final : btDiscreteCollisionDetectorInterface::Result
{
    explicit CountingResult(btDiscreteCollisionDetectorInterface::Result& result) : result(result) {}
    void setShapeIdentifiersA(int part, int index) override { result.setShapeIdentifiersA(part, index); }
    void setShapeIdentifiersB(int part, int index) override { result.setShapeIdentifiersB(part, index); }
    void addContactPoint(const btVector3& normal, const btVector3& point, btScalar depth) override
    {
        ++added;
        result.addContactPoint(normal, point, depth);
    }
    btDiscreteCollisionDetectorInterface::Result& result;
    int added = 0;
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
            KeepBoxPointsWithin(*m_Manifold, RigidActor::ContactDistance(*body0->getCollisionObject(), *body1->getCollisionObject()));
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
        const btVector3 half0 = box0->getHalfExtentsWithMargin();
        const btVector3 half1 = box1->getHalfExtentsWithMargin();
        const btScalar reach = RigidActor::ContactDistance(*body0->getCollisionObject(), *body1->getCollisionObject());
        // Bullet's test first: boxes that touch or overlap need nothing more.
        CountingResult counted(*result);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_transformA = frame0;
        input.m_transformB = frame1;
        btBoxBoxDetector detector(box0, box1);
        detector.getClosestPoints(input, counted, info.m_debugDraw);
        WidestGap widest;
        if (counted.added == 0 && BoxGap(half0, frame0, half1, frame1, reach, widest) && widest.gap > 0.0f)
        {
            // Box 1's face that looks most along the axis (towards box 0),
            // clipped to box 0's face that looks back.
            const btMatrix3x3& basis = frame1.getBasis();
            int face = 0;
            for (int i = 1; i < 3; ++i)
                if (btFabs(basis.getColumn(i).dot(widest.axis)) > btFabs(basis.getColumn(face).dot(widest.axis)))
                    face = i;
            const btVector3 outward = basis.getColumn(face) * (basis.getColumn(face).dot(widest.axis) > 0.0f ? 1.0f : -1.0f);
            const btVector3 u = basis.getColumn((face + 1) % 3) * half1[(face + 1) % 3];
            const btVector3 v = basis.getColumn((face + 2) % 3) * half1[(face + 2) % 3];
            const btVector3 centre = frame1.getOrigin() + outward * half1[face];
            Polygon polygon;
            polygon.add(centre + u + v);
            polygon.add(centre - u + v);
            polygon.add(centre - u - v);
            polygon.add(centre + u - v);
            ClipToFace(half0, frame0, widest.axis, polygon, reach, *result);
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

void KeepBoxPointsWithin(btPersistentManifold& manifold, btScalar reach)
{
    manifold.setContactBreakingThreshold(btMax(manifold.getContactBreakingThreshold(), reach));
}

void UseBoxContacts(btCollisionDispatcher& dispatcher)
{
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &gBoxBox);
}

bool AddBoxTriangleContacts(const btBoxShape& box, const btTransform& frame, const btVector3* corners, btScalar reach,
                            btManifoldResult& result)
{
    btVector3 normal = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
    if (normal.length2() < 1e-12f)  // no area: nothing to meet
        return true;
    normal.normalize();
    const btVector3 half = box.getHalfExtentsWithMargin();
    // Triangles are two-sided: the box's side of the plane is its front.
    btScalar centre = normal.dot(frame.getOrigin() - corners[0]);
    if (centre < 0.0f)
    {
        normal = -normal;
        centre = -centre;
    }
    const btScalar gap = centre - RadiusAlong(half, frame.getBasis(), normal);
    if (gap > reach)
        return true;
    if (gap < -reach)
        return false;
    Polygon polygon;
    for (int i = 0; i < 3; ++i)
        polygon.add(corners[i]);
    ClipToFace(half, frame, normal, polygon, reach, result);
    return true;
}
} // namespace physics3d
