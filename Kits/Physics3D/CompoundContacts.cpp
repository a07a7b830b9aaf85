#include "Kits/Physics3D/CompoundContacts.h"

#include <new>

#include "BulletCollision/BroadphaseCollision/btBroadphaseProxy.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h"
#include "BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h"
#include "BulletCollision/CollisionDispatch/btManifoldResult.h"
#include "BulletCollision/CollisionShapes/btCompoundShape.h"
#include "BulletCollision/NarrowPhaseCollision/btPersistentManifold.h"
#include "LinearMath/btAabbUtil2.h"
#include "Kits/Physics3D/RigidActor.h"

namespace physics3d
{
namespace
{
// Bullet's compound algorithm (its child algorithms, shared manifold and
// revision bookkeeping) with the kit's test of which children meet the
// other object: their bounds grown by the contact distance.
class CompoundContactAlgorithm final : public btCompoundCollisionAlgorithm
{
public:
    using btCompoundCollisionAlgorithm::btCompoundCollisionAlgorithm;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        const btCollisionObjectWrapper* compoundWrap = m_isSwapped ? body1 : body0;
        const btCollisionObjectWrapper* otherWrap = m_isSwapped ? body0 : body1;
        const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
        // The actor's shapes changed: its children are made again.
        if (compound->getUpdateRevision() != m_compoundShapeRevision)
        {
            removeChildAlgorithms();
            preallocateChildAlgorithms(body0, body1);
            m_compoundShapeRevision = compound->getUpdateRevision();
        }
        if (m_childCollisionAlgorithms.size() == 0)
            return;
        // Each child's points first take the bodies' motion since the last
        // step, so that the points the children add this step replace the
        // right ones.
        for (int i = 0; i < m_childCollisionAlgorithms.size(); ++i)
        {
            if (!m_childCollisionAlgorithms[i])
                continue;
            m_Manifolds.resizeNoInitialize(0);
            m_childCollisionAlgorithms[i]->getAllContactManifolds(m_Manifolds);
            for (int m = 0; m < m_Manifolds.size(); ++m)
                if (m_Manifolds[m]->getNumContacts() > 0)
                {
                    result->setPersistentManifold(m_Manifolds[m]);
                    result->refreshContactPoints();
                }
        }
        result->setPersistentManifold(nullptr);
        const btScalar reach =
            RigidActor::ContactDistance(*compoundWrap->getCollisionObject(), *otherWrap->getCollisionObject());
        btVector3 otherMin, otherMax;
        otherWrap->getCollisionShape()->getAabb(otherWrap->getWorldTransform(), otherMin, otherMax);
        otherMin -= btVector3(reach, reach, reach);
        otherMax += btVector3(reach, reach, reach);
        const btTransform& frame = compoundWrap->getWorldTransform();
        const bool compoundIsBody0 = result->getBody0Internal() == compoundWrap->getCollisionObject();
        for (int i = 0; i < m_childCollisionAlgorithms.size(); ++i)
        {
            const btCollisionShape* child = compound->getChildShape(i);
            const btTransform childFrame = frame * compound->getChildTransform(i);
            btVector3 childMin, childMax;
            child->getAabb(childFrame, childMin, childMax);
            btCollisionAlgorithm*& algorithm = m_childCollisionAlgorithms[i];
            if (!TestAabbAgainstAabb2(childMin, childMax, otherMin, otherMax))
            {
                // Apart by more than the contact distance: its points go.
                if (algorithm)
                {
                    algorithm->~btCollisionAlgorithm();
                    m_dispatcher->freeCollisionAlgorithm(algorithm);
                    algorithm = nullptr;
                }
                continue;
            }
            const btCollisionObjectWrapper childWrap(compoundWrap, child, compoundWrap->getCollisionObject(), childFrame, -1, i);
            if (!algorithm)
                algorithm = m_dispatcher->findAlgorithm(&childWrap, otherWrap, m_sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
            // The points name the child on the compound's side.
            const btCollisionObjectWrapper* kept;
            if (compoundIsBody0)
            {
                kept = result->getBody0Wrap();
                result->setBody0Wrap(&childWrap);
                result->setShapeIdentifiersA(-1, i);
            }
            else
            {
                kept = result->getBody1Wrap();
                result->setBody1Wrap(&childWrap);
                result->setShapeIdentifiersB(-1, i);
            }
            // The child's algorithm was found for the child first, whichever
            // side of the result the compound is on.
            algorithm->processCollision(&childWrap, otherWrap, info, result);
            if (compoundIsBody0)
                result->setBody0Wrap(kept);
            else
                result->setBody1Wrap(kept);
        }
    }

private:
    btManifoldArray m_Manifolds;  // kept for its room
};

template<bool swapped>
struct CompoundContactCreateFunc : btCollisionAlgorithmCreateFunc
{
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override
    {
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CompoundContactAlgorithm));
        return new (memory) CompoundContactAlgorithm(info, body0, body1, swapped);
    }
};

// Stateless: every dispatcher may share them.
CompoundContactCreateFunc<false> gCompoundOther;
CompoundContactCreateFunc<true> gOtherCompound;
} // namespace

void UseCompoundContacts(btCollisionDispatcher& dispatcher)
{
    // A pair of two compounds goes through the first one's children, each
    // of which meets the second compound's children the same way.
    for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other)
    {
        dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other, &gCompoundOther);
        if (other != COMPOUND_SHAPE_PROXYTYPE)
            dispatcher.registerCollisionCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE, &gOtherCompound);
    }
}
} // namespace physics3d
