#include "Kits/Physics3D/MeshContacts.h"

#include <array>
#include <cstdint>
#include <new>
#include <unordered_map>

#include "BulletCollision/BroadphaseCollision/btBroadphaseProxy.h"
#include "BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h"
#include "BulletCollision/CollisionDispatch/btCollisionCreateFunc.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h"
#include "BulletCollision/CollisionDispatch/btManifoldResult.h"
#include "BulletCollision/CollisionShapes/btBoxShape.h"
#include "BulletCollision/CollisionShapes/btConcaveShape.h"
#include "BulletCollision/CollisionShapes/btTriangleCallback.h"
#include "BulletCollision/CollisionShapes/btTriangleShape.h"
#include "BulletCollision/NarrowPhaseCollision/btPersistentManifold.h"
#include "Kits/Physics3D/BoxContacts.h"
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
        Visitor visitor(*this, *convex, *mesh, info, *result, low, high, margin, contactDistance);
        concave->processAllTriangles(&visitor, low, high);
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

    class Visitor : public btTriangleCallback
    {
    public:
        Visitor(MeshContactAlgorithm& algorithm, const btCollisionObjectWrapper& convex, const btCollisionObjectWrapper& mesh,
                const btDispatcherInfo& info, btManifoldResult& result, const btVector3& low, const btVector3& high,
                btScalar margin, btScalar contactDistance)
            : m_Algorithm(algorithm), m_Convex(convex), m_Mesh(mesh), m_Info(info), m_Result(result), m_Low(low),
              m_High(high), m_Margin(margin), m_ContactDistance(contactDistance),
              m_Box(convex.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE
                        ? static_cast<const btBoxShape*>(convex.getCollisionShape())
                        : nullptr)
        {
        }

        void processTriangle(btVector3* corners, int part, int index) override
        {
            if (!TestTriangleAgainstAabb2(corners, m_Low, m_High))
                return;
            btDispatcher& dispatcher = *m_Algorithm.m_dispatcher;
            Triangle& triangle = m_Algorithm.m_Triangles[KeyOf(part, index)];
            if (!triangle.manifold)
                triangle.manifold = dispatcher.getNewManifold(m_Convex.getCollisionObject(), m_Mesh.getCollisionObject());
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
                btCollisionAlgorithm* pairAlgorithm =
                    dispatcher.findAlgorithm(&m_Convex, &wrap, triangle.manifold, BT_CONTACT_POINT_ALGORITHMS);
                pairAlgorithm->processCollision(&m_Convex, &wrap, m_Info, &m_Result);
                pairAlgorithm->~btCollisionAlgorithm();
                dispatcher.freeCollisionAlgorithm(pairAlgorithm);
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
        btVector3 m_Low, m_High;
        btScalar m_Margin;
        btScalar m_ContactDistance;  // metres: the two actors' contact offsets
        const btBoxShape* m_Box;     // the convex shape when it is a box
    };

    std::unordered_map<uint64_t, Triangle> m_Triangles;  // the triangles the convex shape's bounds meet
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
