#include "Kits/Physics3D/Scene.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "BulletCollision/BroadphaseCollision/btDbvtBroadphase.h"
#include "BulletCollision/BroadphaseCollision/btOverlappingPairCache.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h"
#include "BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h"
#include "BulletCollision/CollisionDispatch/btManifoldResult.h"
#include "BulletCollision/NarrowPhaseCollision/btManifoldPoint.h"
#include "BulletCollision/NarrowPhaseCollision/btPersistentManifold.h"
#include "BulletCollision/CollisionShapes/btCompoundShape.h"
#include "BulletCollision/CollisionShapes/btSphereShape.h"
#include "BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h"
#include "BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "Kits/Physics3D/BoxContacts.h"
#include "Kits/Physics3D/CapsuleContacts.h"
#include "Kits/Physics3D/CompoundContacts.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/ContactSolver.h"
#include "Kits/Physics3D/Joint.h"
#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/MeshContacts.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
namespace
{
// Bullet's profiler and contact callbacks are process-wide.
std::mutex gStepMutex;

// Bullet's sequential-impulse solver makes this many passes over a step's
// contacts for each position iteration the bodies ask for, and never fewer
// than the least. Each pass carries a box's weight one contact further
// down a stack: at the default six iterations a column of twenty unit
// boxes gets its weight to the ground within the step and stands, where
// ten passes left its lower contacts short, so that they sank, the column
// rocked on its corners and fell within ten seconds.
constexpr uint32_t kContactPassesPerIteration = 4;
constexpr uint32_t kLeastSolverPasses = 10;

uint32_t ContactPasses(uint32_t positionIterations)
{
    return std::max(kLeastSolverPasses, kContactPassesPerIteration * positionIterations);
}
// The share of a contact's penetration the split impulse takes away each step.
constexpr float kPenetrationRecoveredPerStep = 0.8f;
// Seconds a body must stay below its sleep threshold before it sleeps.
constexpr float kQuietSecondsBeforeSleep = 0.6f;

RigidActor* ActorOf(const btCollisionObject* object)
{
    return static_cast<RigidActor*>(object->getUserPointer());
}

uint32_t Attributes(const RigidActor& actor, const Shape& shape)
{
    return actor.filterObjectKind() | (shape.isTrigger() ? uint32_t(kFilterObjectTrigger) : 0u);
}

// Shapes in a Bullet object: a compound's children, or the one shape itself.
int ChildCount(const btCollisionObject& object)
{
    const btCollisionShape* shape = object.getCollisionShape();
    return shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes() : 1;
}

// Whether an object's contacts with another come in several manifolds: a
// compound's (one per child) and a mesh's or height field's (one per
// triangle, MeshContacts.h). The reporting pairs read those through the
// pair's algorithm.
bool HasSeveralManifolds(const btCollisionObject& object)
{
    const btCollisionShape* shape = object.getCollisionShape();
    return shape->isCompound() || shape->isConcave();
}

// A reporting pair's key: its shapes in address order, whichever Bullet
// object the broadphase names first.
ContactReporter::Key ReportingKey(const Shape& shapeA, const Shape& shapeB)
{
    return &shapeA < &shapeB ? ContactReporter::Key(&shapeA, &shapeB) : ContactReporter::Key(&shapeB, &shapeA);
}

// Calls visit for every shape pair of two Bullet objects. An object that
// lost its last shape (it is leaving the world) has none.
template<class Visit>
void ForEachShapePair(const btCollisionObject& objectA, const btCollisionObject& objectB, Visit visit)
{
    const RigidActor& a = *ActorOf(&objectA);
    const RigidActor& b = *ActorOf(&objectB);
    const int childrenA = ChildCount(objectA);
    const int childrenB = ChildCount(objectB);
    for (int i = 0; i < childrenA; ++i)
        for (int j = 0; j < childrenB; ++j)
        {
            Shape* shapeA = a.shapeOfChild(objectA, i);
            Shape* shapeB = b.shapeOfChild(objectB, j);
            if (shapeA && shapeB)
                visit(*shapeA, *shapeB);
        }
}

// The material of a shape Bullet collides: a kit shape's Bullet shape points
// at its material; the triangles of a mesh or height field, which Bullet
// makes for the test only, point at none and take their mesh's.
const Material* MaterialOf(const btCollisionObjectWrapper* wrap)
{
    for (; wrap; wrap = wrap->m_parent)
        if (const void* material = wrap->getCollisionShape()->getUserPointer())
            return static_cast<const Material*>(material);
    return nullptr;
}

// Each new contact point of an object flagged for it takes its friction and
// restitution from the two shapes' materials, combined as the materials ask
// (objects made of a material that Bullet's own product combines exactly
// are not flagged: RigidActor::refreshContactCombine). Bullet calls this for
// every point it adds or refreshes, most often with one material on both
// sides: that material keeps its combine with itself.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                      const btCollisionObjectWrapper* wrap1, int, int)
{
    const Material* material0 = MaterialOf(wrap0);
    const Material* material1 = MaterialOf(wrap1);
    if (!material0 || !material1)
        return false;
    const Material& a = *material0;
    const Material& b = *material1;
    if (&a == &b)
    {
        point.m_combinedFriction = a.getSelfCombinedFriction();
        point.m_combinedRestitution = a.getSelfCombinedRestitution();
        return true;
    }
    point.m_combinedFriction = Material::Combine(a.getDynamicFriction(), a.getFrictionCombineMode(), b.getDynamicFriction(),
                                                 b.getFrictionCombineMode());
    point.m_combinedRestitution = Material::Combine(a.getRestitution(), a.getRestitutionCombineMode(), b.getRestitution(),
                                                    b.getRestitutionCombineMode());
    return true;
}

// Bullet's manifold callbacks are process-wide too: while a scene steps
// they tell its reporting pairs which manifolds gained their first point and
// lost their last (outside its step the pair cache's release of a pair
// stands for the loss). Another world's step hears nothing of them. Steps
// of two scenes may overlap on two threads: the first watch puts the
// callbacks in, the last puts back what was there, and each thread's step
// hears only of its own scene's manifolds.
thread_local ContactReporter::ReportingPairs* tSteppingPairs = nullptr;
std::mutex gManifoldWatchLock;
int gManifoldWatches = 0; // steps watching now; under the lock
ContactStartedCallback gCallbackStartedBefore = nullptr;
ContactEndedCallback gCallbackEndedBefore = nullptr;

void ManifoldTouched(btPersistentManifold* const& manifold)
{
    if (tSteppingPairs != nullptr)
        tSteppingPairs->manifoldTouched(*manifold);
}

void ManifoldEmptied(btPersistentManifold* const& manifold)
{
    if (tSteppingPairs != nullptr)
        tSteppingPairs->manifoldEmptied(*manifold);
}

// Hands one step's manifold changes to a scene's reporting pairs.
class ManifoldWatch
{
public:
    explicit ManifoldWatch(ContactReporter::ReportingPairs& pairs)
    {
        tSteppingPairs = &pairs;
        std::lock_guard<std::mutex> lock(gManifoldWatchLock);
        if (gManifoldWatches++ == 0)
        {
            gCallbackStartedBefore = gContactStartedCallback;
            gCallbackEndedBefore = gContactEndedCallback;
            gContactStartedCallback = &ManifoldTouched;
            gContactEndedCallback = &ManifoldEmptied;
        }
    }
    ~ManifoldWatch()
    {
        tSteppingPairs = nullptr;
        std::lock_guard<std::mutex> lock(gManifoldWatchLock);
        if (--gManifoldWatches == 0)
        {
            gContactStartedCallback = gCallbackStartedBefore;
            gContactEndedCallback = gCallbackEndedBefore;
        }
    }
    ManifoldWatch(const ManifoldWatch&) = delete;
    ManifoldWatch& operator=(const ManifoldWatch&) = delete;
};

bool TakesPartInSimulation(const Shape& shape)
{
    return (shape.getFlags() & (kShapeSimulation | kShapeTrigger)) != 0;
}

bool IsSimulated(const RigidActor& actor)
{
    return actor.filterObjectKind() == kFilterObjectDynamic;
}

// Static and kinematic shapes never push each other: they meet only when
// one of them is a trigger.
bool CanMeet(const Shape& a, const Shape& b)
{
    return TakesPartInSimulation(a) && TakesPartInSimulation(b) &&
           (a.isTrigger() || b.isTrigger() || IsSimulated(*a.getActor()) || IsSimulated(*b.getActor()));
}

// Runs the filter shader over every shape pair of two actors when their
// bounds first meet; the pair is kept when any shape pair is not suppressed.
class ShaderPairFilter : public btOverlapFilterCallback
{
public:
    explicit ShaderPairFilter(Scene& scene) : m_Scene(scene) {}

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const auto* objectA = static_cast<btCollisionObject*>(proxy0->m_clientObject);
        const auto* objectB = static_cast<btCollisionObject*>(proxy1->m_clientObject);
        if (ActorOf(objectA) == ActorOf(objectB))
            return false;
        bool any = false;
        ForEachShapePair(*objectA, *objectB, [&](Shape& shapeA, Shape& shapeB) {
            if (CanMeet(shapeA, shapeB) && m_Scene.filterPair(shapeA, shapeB).filterFlags != kFilterSuppress)
                any = true;
        });
        return any;
    }

private:
    Scene& m_Scene;
};

// The broadphase hands over every overlap of a moved body each step, most
// of them pairs it keeps already. Bullet keeps a kept pair whatever the
// filter would say later (a pair only goes when the bounds part), so the
// filter runs for new pairs only; the scene hears of each pair added, and
// of each pair whose manifold algorithm is freed (the pair removed or
// cleaned), before it goes.
class FilterNewPairsCache : public btHashedOverlappingPairCache
{
public:
    explicit FilterNewPairsCache(Scene& scene) : m_Scene(scene) {}

    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override
    {
        if (btBroadphasePair* kept = keptPair(*proxy0, *proxy1))
            return kept;
        return addNewPair(proxy0, proxy1);
    }

    // Bullet cleans the pair it removes: the scene hears of it once, here.
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override
    {
        m_Scene.bulletPairReleased(ObjectOf(*proxy0), ObjectOf(*proxy1));
        m_Removing = true;
        void* removed = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
        m_Removing = false;
        return removed;
    }

    void cleanOverlappingPair(btBroadphasePair& pair, btDispatcher* dispatcher) override
    {
        if (pair.m_algorithm && !m_Removing)
            m_Scene.bulletPairReleased(ObjectOf(*pair.m_pProxy0), ObjectOf(*pair.m_pProxy1));
        btHashedOverlappingPairCache::cleanOverlappingPair(pair, dispatcher);
    }

private:
    // Bullet's own look-up of a kept pair (its hash of the two proxies'
    // ids, lower id first, masked by the pair array's capacity, then the
    // chain), in line here: it runs for nearly every overlap of every step,
    // and a call into Bullet for it costs as much as the look-up.
    btBroadphasePair* keptPair(const btBroadphaseProxy& proxy0, const btBroadphaseProxy& proxy1)
    {
        const auto [low, high] = std::minmax(proxy0.m_uniqueId, proxy1.m_uniqueId);
        btBroadphasePairArray& pairs = getOverlappingPairArray();
        const unsigned slot = PairHash(unsigned(low), unsigned(high)) & unsigned(pairs.capacity() - 1);
        if (slot >= unsigned(m_hashTable.size()))
            return nullptr;
        for (int index = m_hashTable[int(slot)]; index != BT_NULL_PAIR; index = m_next[index])
        {
            btBroadphasePair& pair = pairs[index];
            if (pair.m_pProxy0->m_uniqueId == low && pair.m_pProxy1->m_uniqueId == high)
                return &pair;
        }
        return nullptr;
    }

    // Thomas Wang's integer hash of the two 16-bit ids, as Bullet files them.
    static unsigned PairHash(unsigned lowId, unsigned highId)
    {
        unsigned key = lowId | (highId << 16);
        key += ~(key << 15);
        key ^= (key >> 10);
        key += (key << 3);
        key ^= (key >> 6);
        key += ~(key << 11);
        key ^= (key >> 16);
        return key;
    }

    // Out of line: the pairs kept already, nearly every call, return first.
    [[gnu::noinline]] btBroadphasePair* addNewPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1)
    {
        btBroadphasePair* added = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
        if (added)
            m_Scene.bulletPairAdded(ObjectOf(*proxy0), ObjectOf(*proxy1));
        return added;
    }

    static const btCollisionObject& ObjectOf(const btBroadphaseProxy& proxy)
    {
        return *static_cast<const btCollisionObject*>(proxy.m_clientObject);
    }

    Scene& m_Scene;
    bool m_Removing = false;   // inside Bullet's removal, which cleans the pair
};

// Only pairs whose flags ask for contact solving push each other.
class PairFlagDispatcher : public btCollisionDispatcher
{
public:
    PairFlagDispatcher(btCollisionConfiguration* configuration, Scene& scene)
        : btCollisionDispatcher(configuration), m_Scene(scene)
    {
    }

    // Asked for every overlapping pair in every step: solid objects that met
    // push each other unless the shader left a pair of theirs unsolved, and
    // most scenes never have such a pair, so that case is Bullet's own answer
    // with nothing around it.
    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override
    {
        if (!m_Scene.hasUnsolvedSolidPairs())
            return btCollisionDispatcher::needsResponse(body0, body1);
        return needsResponseByPairFlags(*body0, *body1);
    }

private:
    [[gnu::noinline]] bool needsResponseByPairFlags(const btCollisionObject& body0, const btCollisionObject& body1)
    {
        if (!btCollisionDispatcher::needsResponse(&body0, &body1))
            return false;
        bool solve = false;
        ForEachShapePair(body0, body1, [&](Shape& shapeA, Shape& shapeB) {
            uint16_t flags = 0;
            if (m_Scene.getPairFlags(shapeA, shapeB, flags) && (flags & kPairSolveContact))
                solve = true;
        });
        return solve;
    }

    Scene& m_Scene;
};
} // namespace

// Bullet sweeps only bodies with a single convex shape; the kit's bodies
// are compounds. This world sweeps a sphere inside each continuous body
// (kRigidBodyEnableCcd) that would move further than the sphere's radius,
// against what it may collide with, and stops the body where it first hits.
class SweptDynamicsWorld : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // A dynamic actor's body joins and leaves the world here, so that the
    // world knows the actors of the bodies it moves without reading a body.
    void addActorBody(RigidDynamic& actor, int group, int mask)
    {
        auto& body = static_cast<btRigidBody&>(actor.bulletObject());
        addRigidBody(&body, group, mask);
        // Bullet moves the bodies that were not static when they joined.
        if (body.isStaticObject())
            return;
        actor.setStepSlot(uint32_t(m_MovingActors.size()));
        m_MovingActors.push_back({&body, &actor});
        actorStepStateChanged(actor);
    }
    void removeActorBody(RigidDynamic& actor)
    {
        removeRigidBody(&static_cast<btRigidBody&>(actor.bulletObject()));
        const uint32_t slot = actor.stepSlot();
        if (slot == RigidDynamic::kNoStepSlot)
            return;
        // Each body's step is its own, so the last entry may take the slot.
        m_MovingActors[slot] = m_MovingActors.back();
        m_MovingActors[slot].actor->setStepSlot(slot);
        m_MovingActors.pop_back();
        actor.setStepSlot(RigidDynamic::kNoStepSlot);
    }
    // Copies what the step reads of a moving actor (damping, whether it is
    // pushed) into its entry.
    void actorStepStateChanged(const RigidDynamic& actor)
    {
        const uint32_t slot = actor.stepSlot();
        if (slot == RigidDynamic::kNoStepSlot)
            return;
        MovingActor& entry = m_MovingActors[slot];
        entry.linearDamping = actor.getLinearDamping();
        entry.angularDamping = actor.getAngularDamping();
        entry.pushed = actor.hasPendingAccelerations();
    }

protected:
    // The kit's own work on each body goes into the passes Bullet makes over
    // the bodies anyway: a pass of its own would fetch every body's memory
    // once more each step.
    // Kinematic targets go in place before Bullet derives the velocities of
    // kinematic bodies from their poses.
    void saveKinematicState(btScalar timeStep) override
    {
        for (int i = 0; i < m_collisionObjects.size(); ++i)
        {
            // The flags first: they lie beside what Bullet's own passes read.
            if (!m_collisionObjects[i]->isKinematicObject())
                continue;
            btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
            if (!body)
                continue;
            static_cast<RigidDynamic*>(body->getUserPointer())->applyKinematicTarget();
            if (body->getActivationState() != ISLAND_SLEEPING)
                body->saveKinematicState(timeStep);
        }
    }

    // Pushes and damping change the velocities just before Bullet predicts
    // the bodies' motion from them. The bodies are Bullet's own moving ones,
    // each independent of the others, read from the packed entries: an
    // actor is read only when something pushed it. The kit damps its bodies
    // itself: Bullet's own damping stays zero on every kit body, so Bullet's
    // damping pass (two powers and a multiply by one per body) is left out.
    void predictUnconstraintMotion(btScalar timeStep) override
    {
        for (MovingActor& entry : m_MovingActors)
        {
            btRigidBody& body = *entry.body;
            if (body.isStaticOrKinematicObject())
                continue;
            // A sleeping body keeps its (zero) velocities until something
            // pushes it.
            const bool pushed = entry.pushed;
            if (pushed)
            {
                entry.actor->applyPendingAccelerations(timeStep);
                entry.pushed = false;
            }
            if (pushed || body.getActivationState() != ISLAND_SLEEPING)
                RigidDynamic::applyDamping(body, entry.linearDamping, entry.angularDamping, timeStep);
            body.predictIntegratedTransform(timeStep, body.getInterpolationWorldTransform());
        }
    }

    // Bullet's own answer to a fast body, a contact ahead of it that the
    // solver honours before the step, is left out: that contact brakes the
    // body to the speed that just closes the gap, with an impulse no pair
    // reports and without restitution, so the touch that follows is heard
    // at a fraction of the speed the bodies met at and a bouncy ball dropped
    // fast onto a floor comes back at that fraction. The sweep below stops
    // the body at the surface with its speed, and the touch it makes there
    // is solved (and reported) in the next step like any other.
    void createPredictiveContacts(btScalar) override {}

    void integrateTransforms(btScalar timeStep) override
    {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody& body = *m_nonStaticRigidBodies[i];
            body.setHitFraction(1.0f);
            if (!body.isActive() || body.isStaticOrKinematicObject())
                continue;
            btTransform predicted;
            body.predictIntegratedTransform(timeStep, predicted);
            const btScalar squareMotion = (predicted.getOrigin() - body.getWorldTransform().getOrigin()).length2();
            if (body.getCcdSquareMotionThreshold() > 0.0f && body.getCcdSquareMotionThreshold() < squareMotion)
            {
                const btScalar fraction = sweep(body, predicted);
                if (fraction < 1.0f)
                {
                    body.predictIntegratedTransform(timeStep * fraction, predicted);
                    body.setHitFraction(0.0f);
                }
            }
            body.proceedToTransform(predicted);
        }
    }

private:
    // The bodies in m_nonStaticRigidBodies with their actors and what the
    // step reads of them, packed (each actor knows its slot).
    struct MovingActor
    {
        btRigidBody* body;
        RigidDynamic* actor;
        float linearDamping = 0.0f;   // per second, >= 0
        float angularDamping = 0.0f;  // per second, >= 0
        bool pushed = false;          // the actor holds pending accelerations
    };
    std::vector<MovingActor> m_MovingActors;

    struct SweepCallback : ClosestConvexResultCallback
    {
        SweepCallback(btCollisionWorld& world, btRigidBody& body, const btVector3& from, const btVector3& to)
            : ClosestConvexResultCallback(from, to), world(world), body(body)
        {
            m_collisionFilterGroup = body.getBroadphaseHandle()->m_collisionFilterGroup;
            m_collisionFilterMask = body.getBroadphaseHandle()->m_collisionFilterMask;
        }

        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return ActorOf(other) != ActorOf(&body) && ClosestConvexResultCallback::needsCollision(proxy) &&
                   world.getPairCache()->needsBroadphaseCollision(proxy, body.getBroadphaseHandle()) &&
                   world.getDispatcher()->needsResponse(&body, other);
        }

        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
        {
            // Surfaces the body moves away from do not stop it.
            const btVector3 normal = normalInWorldSpace
                                         ? result.m_hitNormalLocal
                                         : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
            if (normal.dot(m_convexToWorld - m_convexFromWorld) >= 0.0f)
                return 1.0f;
            return ClosestConvexResultCallback::addSingleResult(result, true);
        }

        btCollisionWorld& world;
        btRigidBody& body;
    };

    btScalar sweep(btRigidBody& body, const btTransform& predicted)
    {
        btSphereShape sphere(body.getCcdSweptSphereRadius());
        const btTransform from(body.getWorldTransform().getBasis(), body.getWorldTransform().getOrigin());
        const btTransform to(from.getBasis(), predicted.getOrigin());
        SweepCallback callback(*this, body, from.getOrigin(), to.getOrigin());
        convexSweepTest(&sphere, from, to, callback);
        return callback.hasHit() ? callback.m_closestHitFraction : 1.0f;
    }
};

struct SceneWorld
{
    explicit SceneWorld(Scene& scene)
        : dispatcher(&configuration, scene), pairCache(scene), broadphase(&pairCache), filter(scene),
          world(&dispatcher, &broadphase, &solver, &configuration)
    {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        UseMeshContacts(dispatcher);
        UseBoxContacts(dispatcher);
        UseCapsuleContacts(dispatcher);
        UseCompoundContacts(dispatcher);
    }

    btDefaultCollisionConfiguration configuration;
    PairFlagDispatcher dispatcher;
    FilterNewPairsCache pairCache;
    btDbvtBroadphase broadphase;
    ContactSolver solver;
    ShaderPairFilter filter;
    SweptDynamicsWorld world;
};

btDiscreteDynamicsWorld& Scene::bulletWorld() const
{
    return m_World->world;
}

Scene::Scene(const SceneDesc& desc) : m_Desc(desc), m_Flags(desc.flags), m_Gravity(desc.gravity)
{
    void* memory = btAlignedAlloc(sizeof(SceneWorld), 16);
    m_World = new (memory) SceneWorld(*this);
    m_World->world.setGravity(ToBullet(m_Gravity));
    gContactAddedCallback = &CombineMaterials;
    // Every penetration is pushed apart by position alone (Bullet's split
    // impulse), never by velocity: Bullet's default pushes shallow ones by
    // velocity, which a restitution of 1 turns into kinetic energy the
    // bodies never had.
    m_World->world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    // And most of it within one step: at Bullet's default fifth a step, the
    // bottom box of a stack landing on a mesh ground sinks further with each
    // box that lands on it until its centre passes the triangles, which then
    // push it out below and it falls through.
    m_World->world.getSolverInfo().m_erp2 = kPenetrationRecoveredPerStep;
    // Each contact starts its step from the whole impulse it ended the last
    // one with. Bullet's default keeps 0.85 of it: the contacts low in a
    // column, which carry every box above, then start each step short of
    // that weight and ten passes do not make it up, so the boxes sink into
    // each other unevenly, tilt, and a column of ten unit boxes slides
    // apart and falls within seconds.
    m_World->world.getSolverInfo().m_warmstartingFactor = 1.0f;
    // A body goes to sleep once it has stayed below its sleep threshold for
    // this long. Bullet's default waits 2 s, during which a resting column
    // still creeps by centimetres; much less than this puts a slowly
    // swinging body to sleep at a turn of its swing, short of where it
    // would settle. Bullet keeps the time process-wide; every kit scene
    // wants the same.
    gDeactivationTime = kQuietSecondsBeforeSleep;
    // A box sunk into a mesh's triangle deeper than the contact distance
    // is parted from it along the axis of least overlap, its face clipped
    // to the triangle (a point at each clipped corner), not by one point a
    // step (BoxContacts.h).
    m_World->world.getDispatchInfo().m_enableSatConvex = true;
}

Scene::~Scene()
{
    m_World->~SceneWorld();
    btAlignedFree(m_World);
}

void Scene::release()
{
    if (m_Simulating)
        fetchResults(true);
    while (!m_Actors.empty())
        removeActor(*m_Actors.back(), false);
    delete this;
}

void Scene::addAction(btActionInterface& action)
{
    m_World->world.addAction(&action);
}

void Scene::removeAction(btActionInterface& action)
{
    m_World->world.removeAction(&action);
}

void Scene::setGravity(const Vec3& gravity)
{
    if (!IsFinite(gravity))
        return PHYSICS3D_INVALID_PARAMETER("Scene::setGravity: not finite");
    m_Gravity = gravity;
    m_World->world.setGravity(ToBullet(gravity));
    // Bullet hands the new gravity to awake bodies only: a body asleep now
    // would wake up still pulled by the old one.
    btAlignedObjectArray<btRigidBody*>& bodies = m_World->world.getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i)
        if (!(bodies[i]->getFlags() & BT_DISABLE_WORLD_GRAVITY))
            bodies[i]->setGravity(ToBullet(gravity));
}

float Scene::getBounceThresholdVelocity() const
{
    return m_World->world.getSolverInfo().m_restitutionVelocityThreshold;
}

void Scene::setBounceThresholdVelocity(float velocity)
{
    if (!IsFinite(velocity) || velocity < 0.0f)
        return PHYSICS3D_INVALID_PARAMETER("Scene::setBounceThresholdVelocity: out of range");
    m_World->world.getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

void Scene::addActor(RigidActor& actor)
{
    if (actor.m_Scene)
        return PHYSICS3D_INVALID_OPERATION("addActor: the actor is in a scene already");
    actor.m_Scene = this;
    m_Actors.push_back(&actor);
    addToWorld(actor);
    actorSleepNotifiesChanged(actor);
    for (Joint* joint : actor.joints())
        joint->actorSceneChanged();
}

void Scene::addJoint(Joint& joint, btTypedConstraint& constraint, bool disableCollision)
{
    m_World->world.addConstraint(&constraint, disableCollision);
    m_Joints.push_back(&joint);
}

void Scene::removeJoint(Joint& joint, btTypedConstraint& constraint)
{
    m_World->world.removeConstraint(&constraint);
    std::erase(m_Joints, &joint);
    std::erase(m_BrokenJoints, &joint);
}

void Scene::addToWorld(RigidActor& actor)
{
    actor.refreshContactCombine();
    // Static objects never pair with each other.
    const int staticGroup = btBroadphaseProxy::StaticFilter;
    const int staticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    const bool isStatic = actor.getType() == kActorTypeStatic;
    if (!isStatic)
    {
        // Kinematic bodies pair with static shapes too: a kinematic body
        // crossing a static trigger reports it (neither pushes the other).
        auto& body = static_cast<btRigidBody&>(actor.bulletObject());
        m_World->world.addActorBody(static_cast<RigidDynamic&>(actor), btBroadphaseProxy::DefaultFilter,
                                    btBroadphaseProxy::AllFilter);
        if (actor.getActorFlags() & kActorDisableGravity)
            body.setGravity(btVector3(0, 0, 0));
        actorSolverIterationsChanged(0, static_cast<RigidDynamic&>(actor).getSolverPositionIterations());
    }
    else
        m_World->world.addCollisionObject(&actor.bulletObject(), staticGroup, staticMask);
    if (actor.hasTriggerShapes())
    {
        m_World->world.addCollisionObject(actor.bulletTriggerObject(), isStatic ? staticGroup : int(btBroadphaseProxy::DefaultFilter),
                                          isStatic ? staticMask : int(btBroadphaseProxy::AllFilter));
        m_DynamicTriggerActors += isStatic ? 0 : 1;
    }
}

void Scene::removeFromWorld(RigidActor& actor)
{
    const bool isDynamic = actor.getType() == kActorTypeDynamic;
    if (isDynamic)
    {
        m_World->world.removeActorBody(static_cast<RigidDynamic&>(actor));
        actorSolverIterationsChanged(static_cast<RigidDynamic&>(actor).getSolverPositionIterations(), 0);
    }
    else
        m_World->world.removeCollisionObject(&actor.bulletObject());
    // By whether it is in the world, not by the shapes: the actor's last
    // trigger shape may just have gone, and its object must leave with it.
    if (btCollisionObject* trigger = actor.bulletTriggerObject(); trigger && trigger->getBroadphaseHandle())
    {
        m_World->world.removeCollisionObject(trigger);
        m_DynamicTriggerActors -= isDynamic ? 1 : 0;
    }
    forgetPairsOf(actor);
}

void Scene::removeActor(RigidActor& actor, bool wakeOnLostTouch)
{
    auto found = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (found == m_Actors.end())
        return PHYSICS3D_INVALID_OPERATION("removeActor: the actor is not in this scene");
    if (wakeOnLostTouch)
        wakeTouching(actor);
    m_Actors.erase(found);
    actor.m_Scene = nullptr;
    for (Joint* joint : actor.joints())
        joint->actorSceneChanged();
    removeFromWorld(actor);
    m_Reporter.ActorRemoved(actor);
    std::erase_if(m_Sleeping, [&actor](const SleepState& entry) { return entry.actor == &actor; });
}

void Scene::wakeTouching(const RigidActor& actor)
{
    const btBroadphaseProxy* proxy = actor.bulletObject().getBroadphaseHandle();
    if (!proxy)
        return;
    // The broadphase boxes hold the contact margin: a body resting on the
    // actor meets its box.
    struct Waker : btBroadphaseAabbCallback
    {
        explicit Waker(const RigidActor& actor) : actor(actor) {}
        bool process(const btBroadphaseProxy* other) override
        {
            auto* object = static_cast<btCollisionObject*>(other->m_clientObject);
            btRigidBody* body = btRigidBody::upcast(object);
            if (body && ActorOf(object) != &actor && body->getInvMass() > 0 && !body->isActive())
                body->activate(true);
            return true;
        }
        const RigidActor& actor;
    } waker(actor);
    m_World->broadphase.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, waker);
}

uint32_t Scene::getNbActors(uint32_t actorTypes) const
{
    return uint32_t(std::count_if(m_Actors.begin(), m_Actors.end(),
                                  [actorTypes](const RigidActor* actor) { return (actor->getType() & actorTypes) != 0; }));
}

uint32_t Scene::getActors(uint32_t actorTypes, RigidActor** buffer, uint32_t count, uint32_t start) const
{
    uint32_t index = 0, copied = 0;
    for (RigidActor* actor : m_Actors)
        if ((actor->getType() & actorTypes) && index++ >= start && copied < count)
            buffer[copied++] = actor;
    return copied;
}

void Scene::actorMoved(RigidActor& actor)
{
    m_World->world.updateSingleAabb(&actor.bulletObject());
    if (actor.hasTriggerShapes())
        m_World->world.updateSingleAabb(actor.bulletTriggerObject());
}

void Scene::actorSleepNotifiesChanged(RigidActor& actor)
{
    std::erase_if(m_Sleeping, [&actor](const SleepState& entry) { return entry.actor == &actor; });
    if (actor.getType() == kActorTypeDynamic && (actor.getActorFlags() & kActorSendSleepNotifies))
        m_Sleeping.push_back({&actor, &actor.bulletObject(), static_cast<RigidDynamic&>(actor).isSleeping()});
}

void Scene::actorShapesChanged(RigidActor& actor)
{
    // Re-adding makes the broadphase and the pair filter see the new shapes.
    wakeTouching(actor);
    removeFromWorld(actor);
    addToWorld(actor);
    wakeTouching(actor);
}

void Scene::shapeRemoved(const Shape& shape)
{
    forgetPairsOf(shape);
    m_Reporter.ShapeRemoved(shape);
}

void Scene::forgetPairsOf(const Shape& shape)
{
    for (const Shape::MetPair& pair : shape.m_MetPairs)
    {
        std::erase(pair.other->m_MetBy, &shape);
        if (pair.reports)
            m_ReportingPairs.erase({&shape, pair.other});
    }
    for (const Shape* keeper : shape.m_MetBy)
        std::erase_if(keeper->m_MetPairs, [&](const Shape::MetPair& pair) {
            if (pair.other != &shape)
                return false;
            if (pair.reports)
                m_ReportingPairs.erase({keeper, &shape});
            return true;
        });
    shape.m_MetPairs.clear();
    shape.m_MetBy.clear();
}

void Scene::forgetPairsOf(const RigidActor& actor)
{
    Shape* shapes[8];
    for (uint32_t start = 0, count; (count = actor.getShapes(shapes, 8, start)) > 0; start += count)
        for (uint32_t i = 0; i < count; ++i)
            forgetPairsOf(*shapes[i]);
}

bool Scene::findPair(const Shape& first, const Shape& second, PairEntry& entry)
{
    for (const Shape::MetPair& pair : first.m_MetPairs)
        if (pair.other == &second)
        {
            entry = {pair.filterFlags, pair.pairFlags};
            return true;
        }
    return false;
}

Scene::PairEntry Scene::filterPair(const Shape& a, const Shape& b)
{
    const Shape& first = &a < &b ? a : b;
    const Shape& second = &a < &b ? b : a;
    PairEntry entry{kFilterDefault, 0};
    if (findPair(first, second, entry))
        return entry;
    entry.filterFlags = m_Desc.filterShader(Attributes(*first.getActor(), first), first.getSimulationFilterData(),
                                            Attributes(*second.getActor(), second), second.getSimulationFilterData(),
                                            entry.pairFlags, m_Desc.filterShaderData, m_Desc.filterShaderDataSize);
    const bool reports = entry.filterFlags != kFilterSuppress &&
                         ((entry.pairFlags & (kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost)) ||
                          first.isTrigger() || second.isTrigger());
    first.m_MetPairs.push_back({&second, entry.filterFlags, entry.pairFlags, reports});
    second.m_MetBy.push_back(&first);
    if (reports)
    {
        const btCollisionObject& objectA = first.getActor()->bulletObjectOf(first);
        const btCollisionObject& objectB = second.getActor()->bulletObjectOf(second);
        m_ReportingPairs.add({.key = ContactReporter::Key(&first, &second),
                              .pairFlags = entry.pairFlags,
                              .objects = {&objectA, &objectB},
                              .compound = {HasSeveralManifolds(objectA), HasSeveralManifolds(objectB)}});
    }
    if (entry.filterFlags != kFilterSuppress && !(entry.pairFlags & kPairSolveContact) && !first.isTrigger() &&
        !second.isTrigger())
        m_HasUnsolvedSolidPairs = true;
    return entry;
}

void Scene::bulletPairAdded(const btCollisionObject& objectA, const btCollisionObject& objectB)
{
    // A pair of single shapes hears of its manifold instead. Objects whose
    // contacts come in one manifold have no other kind of pair (a change of
    // shapes takes an actor out of the world, forgetting its pairs), and the
    // filter has just read their shapes: most pairs need no look-up.
    if (!HasSeveralManifolds(objectA) && !HasSeveralManifolds(objectB))
        return;
    if (m_ReportingPairs.kindOf(objectA, objectB) != ContactReporter::ReportingPairs::Kind::kCompound)
        return;
    ForEachShapePair(objectA, objectB, [&](const Shape& shapeA, const Shape& shapeB) {
        m_ReportingPairs.markLive(ReportingKey(shapeA, shapeB));
    });
}

void Scene::bulletPairReleased(const btCollisionObject& objectA, const btCollisionObject& objectB)
{
    using Kind = ContactReporter::ReportingPairs::Kind;
    const Kind kind = m_ReportingPairs.kindOf(objectA, objectB);
    if (kind == Kind::kSingleShapes)
        m_ReportingPairs.objectsParted(objectA, objectB);
    if (kind != Kind::kCompound)
        return;
    ForEachShapePair(objectA, objectB, [&](const Shape& shapeA, const Shape& shapeB) {
        m_ReportingPairs.forgetAlgorithm(ReportingKey(shapeA, shapeB));
    });
}

bool Scene::getPairFlags(const Shape& a, const Shape& b, uint16_t& pairFlags) const
{
    PairEntry entry;
    if (!(&a < &b ? findPair(a, b, entry) : findPair(b, a, entry)) || entry.filterFlags == kFilterSuppress)
        return false;
    pairFlags = entry.pairFlags;
    return true;
}

bool Scene::simulate(float dt, Task* completion, void*, uint32_t, bool)
{
    if (!IsFinite(dt) || dt <= 0.0f)
    {
        PHYSICS3D_INVALID_PARAMETER("Scene::simulate: the time step must be finite and above zero");
        return false;
    }
    if (m_Simulating)
    {
        PHYSICS3D_INVALID_OPERATION("Scene::simulate: the previous step was not fetched");
        return false;
    }
    if (m_CombineChangesSeen != Material::CombineChanges())
    {
        m_CombineChangesSeen = Material::CombineChanges();
        for (RigidActor* actor : m_Actors)
            actor->refreshContactCombine();
    }
    m_Simulating = true;
    m_StepDone.store(false);
    m_StepDt = dt;
    m_Completion = completion;
    if (m_Desc.cpuDispatcher)
        m_Desc.cpuDispatcher->submitTask(m_StepTask);
    else
    {
        m_StepTask.run();
        m_StepTask.release();
    }
    return true;
}

void Scene::step()
{
    std::lock_guard<std::mutex> lock(gStepMutex);
    // The passes the most demanding awake body asks for; the bodies are
    // read only when they ask for different numbers of passes.
    uint32_t passes = kLeastSolverPasses;
    if (!m_PositionIterationCounts.empty())
    {
        passes = ContactPasses(m_PositionIterationCounts.front().first);
        if (ContactPasses(m_PositionIterationCounts.back().first) != passes)
            for (RigidActor* actor : m_Actors)
                if (actor->getType() == kActorTypeDynamic && !static_cast<RigidDynamic*>(actor)->isSleeping())
                    passes = std::max(passes, ContactPasses(static_cast<RigidDynamic*>(actor)->getSolverPositionIterations()));
    }
    m_World->world.getSolverInfo().m_numIterations = int(passes);
    for (Joint* joint : m_Joints)
        joint->prepareStep(m_StepDt);
    {
        ManifoldWatch watch(m_ReportingPairs);
        m_World->world.stepSimulation(m_StepDt, 0, m_StepDt);
    }
    correctJointPositions();
    m_BrokenJoints.clear();
    for (Joint* joint : m_Joints)
        if (joint->checkBreak(m_StepDt))
            m_BrokenJoints.push_back(joint);
    if (m_DynamicTriggerActors != 0)
        for (RigidActor* actor : m_Actors)
            if (actor->getType() == kActorTypeDynamic && actor->hasTriggerShapes())
                actor->syncTriggerObject();
}

void Scene::correctJointPositions()
{
    // Pass by pass over all joints, so that a chain's corrections meet.
    uint32_t passes = 0;
    m_JointPasses.clear();
    for (const Joint* joint : m_Joints)
    {
        m_JointPasses.push_back(joint->positionPasses());
        passes = std::max(passes, m_JointPasses.back());
    }
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        float largest = 0.0f;
        for (size_t i = 0; i < m_Joints.size(); ++i)
            if (pass < m_JointPasses[i])
                largest = std::max(largest, m_Joints[i]->correctPositions());
        if (largest < Joint::kSettledError)
            return;
    }
}

void Scene::actorStepStateChanged(const RigidDynamic& actor)
{
    m_World->world.actorStepStateChanged(actor);
}

void Scene::actorSolverIterationsChanged(uint32_t before, uint32_t after)
{
    auto entry = [this](uint32_t iterations) {
        return std::lower_bound(m_PositionIterationCounts.begin(), m_PositionIterationCounts.end(), iterations,
                                [](const std::pair<uint32_t, uint32_t>& e, uint32_t value) { return e.first < value; });
    };
    if (before != 0)
        if (auto found = entry(before); found != m_PositionIterationCounts.end() && found->first == before && --found->second == 0)
            m_PositionIterationCounts.erase(found);
    if (after != 0)
    {
        auto found = entry(after);
        if (found == m_PositionIterationCounts.end() || found->first != after)
            found = m_PositionIterationCounts.insert(found, {after, 0});
        ++found->second;
    }
}

void Scene::stepFinished()
{
    Task* completion = m_Completion;
    {
        std::lock_guard<std::mutex> lock(m_StepMutex);
        m_StepDone.store(true);
    }
    m_StepFinished.notify_all();
    if (!completion)
        return;
    if (m_Desc.cpuDispatcher)
        m_Desc.cpuDispatcher->submitTask(*completion);
    else
    {
        completion->run();
        completion->release();
    }
}

bool Scene::fetchResults(bool block)
{
    if (!m_Simulating)
        return true;
    if (!m_StepDone.load())
    {
        if (!block)
            return false;
        std::unique_lock<std::mutex> lock(m_StepMutex);
        m_StepFinished.wait(lock, [this] { return m_StepDone.load(); });
    }
    m_Simulating = false;
    reportEvents();
    return true;
}

void Scene::reportEvents()
{
    // A joint that broke leaves the world here, before anyone can step again.
    std::vector<Joint*> brokenJoints;
    brokenJoints.swap(m_BrokenJoints);
    std::vector<ConstraintInfo> broken;
    for (Joint* joint : brokenJoints)
    {
        broken.push_back({joint, joint->userData});
        joint->brokenReported();
    }
    if (m_EventCallback && !broken.empty())
        m_EventCallback->onConstraintBreak(broken.data(), uint32_t(broken.size()));
    m_Reporter.Collect(m_World->dispatcher, *m_World->world.getPairCache(), m_ReportingPairs);
    m_Reporter.Report(m_EventCallback);
    std::vector<RigidActor*> woken, fellAsleep;
    for (SleepState& entry : m_Sleeping)
    {
        const bool now = entry.object->getActivationState() == ISLAND_SLEEPING;
        if (now != entry.sleeping)
            (now ? fellAsleep : woken).push_back(entry.actor);
        entry.sleeping = now;
    }
    if (!m_EventCallback)
        return;
    if (!woken.empty())
        m_EventCallback->onWake(woken.data(), uint32_t(woken.size()));
    if (!fellAsleep.empty())
        m_EventCallback->onSleep(fellAsleep.data(), uint32_t(fellAsleep.size()));
}
} // namespace physics3d
