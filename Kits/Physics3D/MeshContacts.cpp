#include "Kits/Physics3D/MeshContacts.h"

#include <array>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "BulletCollision/BroadphaseCollision/btBroadphaseProxy.h"
#include "BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h"
#include "BulletCollision/CollisionDispatch/btCollisionCreateFunc.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h"
#include "BulletCollision/CollisionDispatch/btManifoldResult.h"
#include "BulletCollision/CollisionShapes/btBoxShape.h"
#include "BulletCollision/CollisionShapes/btCapsuleShape.h"
#include "BulletCollision/CollisionShapes/btConcaveShape.h"
#include "BulletCollision/CollisionShapes/btTriangleCallback.h"
#include "BulletCollision/CollisionShapes/btTriangleShape.h"
#include "BulletCollision/NarrowPhaseCollision/btPersistentManifold.h"
#include "Kits/Physics3D/BoxContacts.h"
#include "Kits/Physics3D/CapsuleContacts.h"
#include "Kits/Physics3D/RigidActor.h"
#include "LinearMath/btAabbUtil2.h"

namespace physics3d
{
namespace
{
class MeshContactAlgorithm final : public btActivatingCollisionAlgorithm
{
public:
    // swapped: body 0 is the concave one.
    MeshContactAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                         const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(info, body0, body1), m_Swapped(swapped)
    {
    }
    ~MeshContactAlgorithm() override
    {
        for (auto& [key, triangle] : m_Triangles)
            m_dispatcher->releaseManifold(triangle.manifold);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        const btCollisionObjectWrapper* convex = m_Swapped ? body1 : body0;
        const btCollisionObjectWrapper* mesh = m_Swapped ? body0 : body1;
        const auto* concave = static_cast<const btConcaveShape*>(mesh->getCollisionShape());
        // The convex shape's bounds in the mesh's frame, grown by the
        // triangles' margin and the pair's contact distance, pick the
        // triangles: a body resting on the mesh, or a hair above it, keeps
        // its contacts (bounds grown by the margin alone lose every triangle
        // once rounding lifts the body by a hair off a flat mesh, and it
        // falls into the mesh for a step).
        const btScalar margin = concave->getMargin();
        btVector3 low, high;
        convex->getCollisionShape()->getAabb(mesh->getWorldTransform().inverse() * convex->getWorldTransform(), low, high);
        const btScalar contactDistance = RigidActor::ContactDistance(*convex->getCollisionObject(), *mesh->getCollisionObject());
        const btScalar reach = margin + contactDistance;
        const btVector3 extra(reach, reach, reach);
        low -= extra;
        high += extra;
        ++m_Pass;
        // All the triangles first: a point on a triangle's edge asks
        // whether the triangle beyond that edge is among them.
        m_Seen.clear();
        Gatherer gatherer(m_Seen, low, high);
        concave->processAllTriangles(&gatherer, low, high);
        TriangleTester tester(*this, *convex, *mesh, info, *result, margin, contactDistance);
        for (const Seen& seen : m_Seen)
            tester.test(seen);
        // A triangle the bounds left loses its manifold; the others drop
        // the points that the bodies' motion has parted.
        for (auto triangle = m_Triangles.begin(); triangle != m_Triangles.end();)
        {
            if (triangle->second.pass != m_Pass)
            {
                m_dispatcher->releaseManifold(triangle->second.manifold);
                triangle = m_Triangles.erase(triangle);
                continue;
            }
            result->setPersistentManifold(triangle->second.manifold);
            result->refreshContactPoints();
            ++triangle;
        }
    }

    // The kit sweeps continuous bodies itself (SweptDynamicsWorld).
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override
    {
        return 1.0f;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        for (auto& [key, triangle] : m_Triangles)
            if (triangle.manifold->getNumContacts() > 0)
                manifolds.push_back(triangle.manifold);
    }

private:
    struct Triangle
    {
        btPersistentManifold* manifold = nullptr;
        uint32_t pass = 0;  // the last processCollision that met it
    };
    // A triangle's part (high 32 bits) and index (low 32 bits).
    static uint64_t KeyOf(int part, int index) { return uint64_t(uint32_t(part)) << 32 | uint32_t(index); }

    // A triangle the convex shape's bounds meet: its corners in the mesh's
    // frame (scaled), its part and index.
    struct Seen
    {
        btVector3 corners[3];
        int part, index;
    };

    class Gatherer : public btTriangleCallback
    {
    public:
        Gatherer(std::vector<Seen>& seen, const btVector3& low, const btVector3& high) : m_Seen(seen), m_Low(low), m_High(high) {}
        void processTriangle(btVector3* corners, int part, int index) override
        {
            if (TestTriangleAgainstAabb2(corners, m_Low, m_High))
                m_Seen.push_back({{corners[0], corners[1], corners[2]}, part, index});
        }

    private:
        std::vector<Seen>& m_Seen;
        btVector3 m_Low, m_High;
    };

    // Whether the edge from a to b of a triangle whose plane has the unit
    // normal `face` (all in the mesh's frame) is shared with another of the
    // triangles seen that lies in the same plane or folds up towards the
    // face's side: the surface does not end or bend away there, and a
    // shape over the other triangle meets that one's face.
    bool IsInnerEdge(const btVector3& a, const btVector3& b, const btVector3& face) const
    {
        const btScalar tolerance = 1e-6f * btMax(btScalar(1.0f), a.length() + b.length());
        const btScalar tolerance2 = tolerance * tolerance;
        const auto same = [tolerance2](const btVector3& p, const btVector3& q) { return (p - q).length2() <= tolerance2; };
        for (const Seen& other : m_Seen)
            for (int i = 0; i < 3; ++i)
            {
                const btVector3& p = other.corners[i];
                const btVector3& q = other.corners[(i + 1) % 3];
                if ((same(p, a) && same(q, b)) || (same(p, b) && same(q, a)))
                {
                    const btVector3& beyond = other.corners[(i + 2) % 3];
                    return (beyond - a).dot(face) >= -1e-3f * (b - a).length();
                }
            }
        return false;
    }

    // Passes on a triangle's points, each with its normal turned to the
    // triangle's face where Bullet's test made it lean across no edge but
    // inner ones (IsInnerEdge). Bullet meets each triangle alone: a
    // sphere or capsule resting on a flat mesh is within the contact
    // distance of the edges of the triangles around the one under it,
    // whose points lean out from those edges by up to 15 degrees, so the
    // solver pushes it sideways and up at every seam (a ball rolling 8 m
    // straight over a plane's triangles hopped by 3 mm and turned 11 cm
    // aside), and a body landing deep in a triangle was pushed out past
    // the triangle's edge, across the ground, in place of up.
    class TriangleResult final : public btManifoldResult
    {
    public:
        // frame: the mesh's; corners in it; centre: the convex shape's, in the world.
        // round: the convex shape is a sphere or capsule (not a polyhedron).
        TriangleResult(const btManifoldResult& outer, const MeshContactAlgorithm& algorithm, const btTransform& frame,
                       const btVector3* corners, const btVector3& centre, bool round)
            : btManifoldResult(outer), m_Algorithm(algorithm), m_Frame(frame), m_Corners(corners), m_Round(round)
        {
            m_Face = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
            const btScalar area2 = m_Face.length2();
            m_Flat = area2 > 1e-12f;
            if (m_Flat)
            {
                m_Face /= btSqrt(area2);
                if (m_Face.dot(frame.invXform(centre) - corners[0]) < 0.0f)
                    m_Face = -m_Face;
            }
        }

        // normal: from the triangle to the convex shape; point: on the triangle.
        void addContactPoint(const btVector3& normal, const btVector3& point, btScalar depth) override
        {
            if (!m_Flat)
                return btManifoldResult::addContactPoint(normal, point, depth);
            const btVector3 local = m_Frame.getBasis().transpose() * normal;
            if (local.dot(m_Face) >= 1.0f - 1e-4f)
                return btManifoldResult::addContactPoint(normal, point, depth);
            const btVector3 lean = local - m_Face * local.dot(m_Face);
            const btScalar leanLength = lean.length();
            // The edges the normal leans across: of those the point lies
            // on, when it lies on any (a point on an edge or corner), else
            // all of them.
            const btVector3 at = m_Frame.invXform(point);
            bool leans[3] = {}, on[3] = {};
            bool onAny = false;
            for (int i = 0; i < 3; ++i)
            {
                const btVector3& a = m_Corners[i];
                const btVector3& b = m_Corners[(i + 1) % 3];
                btVector3 out = (b - a).cross(m_Face);
                if (out.dot(m_Corners[(i + 2) % 3] - a) > 0.0f)
                    out = -out;
                const btScalar length = (b - a).length();
                leans[i] = length > 0.0f && lean.dot(out) > 0.01f * leanLength * out.length();
                if (!leans[i])
                    continue;
                const btScalar along = btMax(btScalar(0.0f), btMin(length, (at - a).dot(b - a) / length));
                on[i] = (at - (a + (b - a) * (along / length))).length() <= 1e-4f * length;
                onAny = onAny || on[i];
            }
            bool inner = leanLength > 0.0f;
            for (int i = 0; i < 3 && inner; ++i)
                if (leans[i] && (on[i] || !onAny))
                    inner = m_Algorithm.IsInnerEdge(m_Corners[i], m_Corners[(i + 1) % 3], m_Face);
            if (!inner)
                return btManifoldResult::addContactPoint(normal, point, depth);
            // A gap there is met by the face of the triangle beyond, and so
            // is a sphere's or capsule's depth: the point is not under its
            // centre, and pushed up there it would roll. A polyhedron sunk
            // in keeps its two points, their depth measured along the
            // face's normal: its points lie on its faces, and every
            // triangle under it may lean like this one.
            if (depth > 0.0f || m_Round)
                return;
            const btVector3 face = m_Frame.getBasis() * m_Face;
            btManifoldResult::addContactPoint(face, point, depth * normal.dot(face));
        }

    private:
        const MeshContactAlgorithm& m_Algorithm;
        const btTransform& m_Frame;
        const btVector3* m_Corners;
        btVector3 m_Face;  // unit, in the mesh's frame, towards the convex shape's centre
        bool m_Flat = false;  // the triangle has an area
        bool m_Round;
    };

    class TriangleTester
    {
    public:
        TriangleTester(MeshContactAlgorithm& algorithm, const btCollisionObjectWrapper& convex, const btCollisionObjectWrapper& mesh,
                       const btDispatcherInfo& info, btManifoldResult& result, btScalar margin, btScalar contactDistance)
            : m_Algorithm(algorithm), m_Convex(convex), m_Mesh(mesh), m_Info(info), m_Result(result), m_Margin(margin),
              m_ContactDistance(contactDistance),
              m_Box(convex.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE
                        ? static_cast<const btBoxShape*>(convex.getCollisionShape())
                        : nullptr),
              m_Capsule(convex.getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE
                            ? static_cast<const btCapsuleShape*>(convex.getCollisionShape())
                            : nullptr)
        {
        }

        void test(const Seen& seen)
        {
            const int part = seen.part, index = seen.index;
            const btVector3* corners = seen.corners;
            btDispatcher& dispatcher = *m_Algorithm.m_dispatcher;
            Triangle& triangle = m_Algorithm.m_Triangles[KeyOf(part, index)];
            if (!triangle.manifold)
            {
                triangle.manifold = dispatcher.getNewManifold(m_Convex.getCollisionObject(), m_Mesh.getCollisionObject());
                if (m_Box)
                    KeepBoxPointsWithin(*triangle.manifold, m_ContactDistance);
            }
            triangle.pass = m_Algorithm.m_Pass;
            btTriangleShape shape(corners[0], corners[1], corners[2]);
            shape.setMargin(m_Margin);
            const btCollisionObjectWrapper wrap(&m_Mesh, &shape, m_Mesh.getCollisionObject(), m_Mesh.getWorldTransform(), part,
                                                index);
            // While the triangle collides the result names it in place of
            // its mesh (material look-ups walk up to the mesh from it).
            const bool meshIsBody0 = m_Result.getBody0Internal() == m_Mesh.getCollisionObject();
            const btCollisionObjectWrapper* kept = meshIsBody0 ? m_Result.getBody0Wrap() : m_Result.getBody1Wrap();
            if (meshIsBody0)
            {
                m_Result.setBody0Wrap(&wrap);
                m_Result.setShapeIdentifiersA(part, index);
            }
            else
            {
                m_Result.setBody1Wrap(&wrap);
                m_Result.setShapeIdentifiersB(part, index);
            }
            m_Result.setPersistentManifold(triangle.manifold);
            if (!m_Box || !AddBoxTriangleContacts(*m_Box, m_Convex.getWorldTransform(), WorldCorners(corners).data(),
                                                  m_ContactDistance, m_Result))
            {
                TriangleResult result(m_Result, m_Algorithm, m_Mesh.getWorldTransform(), corners,
                                      m_Convex.getWorldTransform().getOrigin(),
                                      !m_Convex.getCollisionShape()->isPolyhedral());
                btCollisionAlgorithm* pairAlgorithm =
                    dispatcher.findAlgorithm(&m_Convex, &wrap, triangle.manifold, BT_CONTACT_POINT_ALGORITHMS);
                pairAlgorithm->processCollision(&m_Convex, &wrap, m_Info, &result);
                pairAlgorithm->~btCollisionAlgorithm();
                dispatcher.freeCollisionAlgorithm(pairAlgorithm);
                if (m_Capsule)
                {
                    const std::array<btVector3, 3> world = WorldCorners(corners);
                    const TriangleTarget target(world.data());
                    AddCapsuleEndContacts(*m_Capsule, m_Convex.getWorldTransform(), target, m_ContactDistance, false, result);
                }
            }
            if (meshIsBody0)
                m_Result.setBody0Wrap(kept);
            else
                m_Result.setBody1Wrap(kept);
        }

    private:
        std::array<btVector3, 3> WorldCorners(const btVector3* corners) const
        {
            const btTransform& frame = m_Mesh.getWorldTransform();
            return {frame * corners[0], frame * corners[1], frame * corners[2]};
        }

        MeshContactAlgorithm& m_Algorithm;
        const btCollisionObjectWrapper& m_Convex;
        const btCollisionObjectWrapper& m_Mesh;
        const btDispatcherInfo& m_Info;
        btManifoldResult& m_Result;
        btScalar m_Margin;
        btScalar m_ContactDistance;  // metres: the two actors' contact offsets
        const btBoxShape* m_Box;     // the convex shape when it is a box
        const btCapsuleShape* m_Capsule;  // the convex shape when it is a capsule
    };

    // A triangle's nearest point (world corners); nothing is inside it.
    class TriangleTarget final : public CapsuleEndTarget
    {
    public:
        explicit TriangleTarget(const btVector3* corners) : m_Corners(corners) {}
        bool nearest(const btVector3& point, btVector3& nearest) const override
        {
            nearest = NearestOnTriangle(m_Corners, point);
            return true;
        }

    private:
        const btVector3* m_Corners;
    };

    std::unordered_map<uint64_t, Triangle> m_Triangles;  // the triangles the convex shape's bounds meet
    std::vector<Seen> m_Seen;  // this pass's triangles; kept for its room
    uint32_t m_Pass = 0;
    bool m_Swapped;
};

struct MeshContactCreateFunc : btCollisionAlgorithmCreateFunc
{
    explicit MeshContactCreateFunc(bool swapped) { m_swapped = swapped; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override
    {
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(MeshContactAlgorithm));
        return new (memory) MeshContactAlgorithm(info, body0, body1, m_swapped);
    }
};

// Stateless: every dispatcher may share them.
MeshContactCreateFunc gConvexMesh(false);
MeshContactCreateFunc gMeshConvex(true);
} // namespace

void UseMeshContacts(btCollisionDispatcher& dispatcher)
{
    for (int convex = 0; convex < MAX_BROADPHASE_COLLISION_TYPES; ++convex)
        for (int concave = 0; concave < MAX_BROADPHASE_COLLISION_TYPES; ++concave)
            if (btBroadphaseProxy::isConvex(convex) && btBroadphaseProxy::isConcave(concave))
            {
                dispatcher.registerCollisionCreateFunc(convex, concave, &gConvexMesh);
                dispatcher.registerCollisionCreateFunc(concave, convex, &gMeshConvex);
            }
}
} // namespace physics3d
