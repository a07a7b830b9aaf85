#pragma once
// A simulation scene: actors, gravity, pair filtering through the host's
// filter shader, and the step. simulate hands one step task to the scene's
// CPU dispatcher (or runs it inline without one); when the step is done the
// completion task goes the same way; fetchResults ends the step. No two
// scenes step at the same time (Bullet keeps process-wide state).
//
// Pair filtering: when two shapes of different actors first meet, the
// filter shader is called once for the pair and its answer is kept while
// both stay in the scene unchanged. A suppressed pair never collides; a
// pair without kPairSolveContact (a trigger pair) is detected but never
// pushes.
// Events (SimulationEvents.h) go to the event callback inside fetchResults.
// Threading: main thread; between simulate and fetchResults only
// fetchResults may be called.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Kits/Physics3D/ContactReporter.h"
#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Physics3DCallbacks.h"
#include "Kits/Physics3D/SceneQuery.h"
#include "Kits/Physics3D/SimulationEvents.h"

class btActionInterface;
class btCollisionObject;
class btDiscreteDynamicsWorld;
class btTypedConstraint;

namespace physics3d
{
class BatchQuery;
class Joint;
struct BatchQueryDesc;
class RigidActor;
class RigidDynamic;
class Shape;
struct SceneWorld;

struct SceneDesc
{
    Vec3 gravity;
    FilterShader filterShader = nullptr;  // required
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    CpuDispatcher* cpuDispatcher = nullptr;  // null: steps run inside simulate
    uint32_t flags = kSceneEnableCcd;        // SceneFlag bits
    bool isValid() const { return filterShader && IsFinite(gravity); }
};

class Scene : public KitObject
{
public:
    Vec3 getGravity() const { return m_Gravity; }
    void setGravity(const Vec3& gravity);  // refused (reported) when not finite
    float getBounceThresholdVelocity() const;
    void setBounceThresholdVelocity(float velocity);  // >= 0
    uint32_t getFlags() const { return m_Flags; }

    SimulationEventCallback* getSimulationEventCallback() const { return m_EventCallback; }
    void setSimulationEventCallback(SimulationEventCallback* callback) { m_EventCallback = callback; }

    void addActor(RigidActor& actor);
    // With wakeOnLostTouch the sleeping bodies the actor touched wake up.
    void removeActor(RigidActor& actor, bool wakeOnLostTouch = true);
    uint32_t getNbActors(uint32_t actorTypes) const;  // ActorTypeFlag bits
    // Copies up to count actors of those types from index start (in the
    // order they were added); answers how many.
    uint32_t getActors(uint32_t actorTypes, RigidActor** buffer, uint32_t count, uint32_t start = 0) const;

    // dt > 0 and finite, else refused (reported) and false.
    bool simulate(float dt, Task* completion = nullptr, void* scratch = nullptr, uint32_t scratchSize = 0,
                  bool controlSimulation = true);
    // True once the step has finished (waiting for it when block).
    bool fetchResults(bool block);
    bool isSimulating() const { return m_Simulating; }

    // Casts a ray of distance metres along unitDirection. Answers whether
    // anything was reported. A non-finite origin or direction, a direction
    // not of unit length or a distance not finite and above 0 is refused
    // (reported) and finds nothing.
    bool raycast(const Vec3& origin, const Vec3& unitDirection, float distance, RaycastBuffer& hits,
                 const QueryFilterData& filterData = QueryFilterData(), QueryFilterCallback* filter = nullptr) const;
    // Appends every shape overlapping the box (half extents at pose) that
    // the filter keeps (touch or block), each once; answers how many.
    uint32_t overlapBox(const Vec3& halfExtents, const Pose& pose, std::vector<Shape*>& shapes,
                        const QueryFilterData& filterData = QueryFilterData(), QueryFilterCallback* filter = nullptr) const;

    // A batch of raycasts into this scene; null (reported) for an invalid
    // description. The scene must outlive it.
    BatchQuery* createBatchQuery(const BatchQueryDesc& desc) const;

    // The pair flags the shader gave two shapes when they met; false when
    // they have not met in this scene or the pair is suppressed.
    bool getPairFlags(const Shape& a, const Shape& b, uint16_t& pairFlags) const;

    // Removes the actors (they stay alive) and frees the scene.
    void release();

    // Called by actors and shapes.
    void actorMoved(RigidActor& actor);
    // The actor's shapes changed: the sleeping bodies it touched before and
    // touches now wake up, so that nothing rests on a shape that went,
    // shrank or moved.
    void actorShapesChanged(RigidActor& actor);
    // Wakes the sleeping dynamic bodies (other than the actor's own) whose
    // broadphase boxes meet the actor's as it stands in the world now.
    void wakeTouching(const RigidActor& actor);
    // Starts or stops watching the sleep of an actor in this scene as its
    // kActorSendSleepNotifies flag says.
    void actorSleepNotifiesChanged(RigidActor& actor);
    // A dynamic actor's position iterations went from before to after (0
    // for an actor entering or leaving the world).
    void actorSolverIterationsChanged(uint32_t before, uint32_t after);
    // A dynamic actor's damping or pending accelerations changed.
    void actorStepStateChanged(const RigidDynamic& actor);
    void shapeRemoved(const Shape& shape);
    // Called by joints when they start and stop being solved here.
    void addJoint(Joint& joint, btTypedConstraint& constraint, bool disableCollision);
    void removeJoint(Joint& joint, btTypedConstraint& constraint);
    uint32_t getNbSolvedJoints() const { return uint32_t(m_Joints.size()); }
    // Called by vehicles: an action that runs once in every step of this
    // scene's world, after the bodies moved.
    void addAction(btActionInterface& action);
    void removeAction(btActionInterface& action);

    // Filtering of one shape pair (kit internal).
    struct PairEntry
    {
        uint16_t filterFlags;
        uint16_t pairFlags;
    };
    PairEntry filterPair(const Shape& a, const Shape& b);
    // The broadphase pair cache added a pair of two Bullet objects (kit internal).
    void bulletPairAdded(const btCollisionObject& objectA, const btCollisionObject& objectB);
    // The pair cache frees the manifold algorithm of two Bullet objects'
    // pair (kit internal).
    void bulletPairReleased(const btCollisionObject& objectA, const btCollisionObject& objectB);
    // Whether the shader ever left a pair of solid shapes that met unsolved.
    bool hasUnsolvedSolidPairs() const { return m_HasUnsolvedSolidPairs; }
    void step();
    void stepFinished();

private:
    friend class Physics;
    explicit Scene(const SceneDesc& desc);
    ~Scene();
    btDiscreteDynamicsWorld& bulletWorld() const;
    void addToWorld(RigidActor& actor);
    void removeFromWorld(RigidActor& actor);
    void reportEvents();
    // After Bullet's step: the joints' position passes (Joint.h).
    void correctJointPositions();
    void forgetPairsOf(const RigidActor& actor);
    void forgetPairsOf(const Shape& shape);
    // The answer kept for two shapes (first the lower-addressed); false when
    // they have not met.
    static bool findPair(const Shape& first, const Shape& second, PairEntry& entry);

    class StepTask : public Task
    {
    public:
        explicit StepTask(Scene& scene) : m_Scene(scene) {}
        void run() override { m_Scene.step(); }
        const char* getName() const override { return "Physics3D Step"; }
        void release() override { m_Scene.stepFinished(); }

    private:
        Scene& m_Scene;
    };

    SceneDesc m_Desc;
    uint32_t m_Flags;
    Vec3 m_Gravity;
    SceneWorld* m_World;
    std::vector<RigidActor*> m_Actors;
    std::vector<Joint*> m_Joints;        // solved here, in the order they joined
    std::vector<Joint*> m_BrokenJoints;  // broke in the last step, reported at fetch
    std::vector<uint32_t> m_JointPasses;  // per joint of m_Joints, the last step's position passes
    SimulationEventCallback* m_EventCallback = nullptr;
    ContactReporter m_Reporter;
    // Dynamic actors with kActorSendSleepNotifies and whether each slept
    // after the last step, in the order they joined or took the flag. Each
    // keeps its Bullet object (an actor's for its whole life) beside it, so
    // the scan after each step reads no actor.
    struct SleepState
    {
        RigidActor* actor;
        const btCollisionObject* object;
        bool sleeping;
    };
    std::vector<SleepState> m_Sleeping;
    // The met pairs whose touches are reported: the only ones read after a step.
    ContactReporter::ReportingPairs m_ReportingPairs;
    bool m_HasUnsolvedSolidPairs = false;
    // Material::CombineChanges() when the actors' contact combine was last
    // brought up to date.
    uint64_t m_CombineChangesSeen = 0;
    // The dynamic actors in the world by the position iterations they ask
    // for: (iterations, actors), by iterations; and the dynamic actors whose
    // trigger object is in the world. While every body asks for the same
    // passes and none has a trigger, a step reads no actor of its own.
    std::vector<std::pair<uint32_t, uint32_t>> m_PositionIterationCounts;
    uint32_t m_DynamicTriggerActors = 0;
    StepTask m_StepTask{*this};
    Task* m_Completion = nullptr;
    float m_StepDt = 0.0f;
    bool m_Simulating = false;
    std::atomic<bool> m_StepDone{false};
    std::mutex m_StepMutex;
    std::condition_variable m_StepFinished;
};
} // namespace physics3d
