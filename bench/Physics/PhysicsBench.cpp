// 1,000 boxes of 0.5 m on 10 layers, in ten layers of 100 above a ground
// box, falling and stacking for 300 steps of 0.02 s: the physics manager's
// fixed step (simulation as a job, write-back into 1,000 Transforms,
// contact messages to the 100 boxes that handle them) against a Bullet
// world stepping the same boxes directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BulletCollision/BroadphaseCollision/btDbvtBroadphase.h"
#include "BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h"
#include "BulletCollision/CollisionShapes/btBoxShape.h"
#include "BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h"
#include "BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Sprites/Sprite.h"

namespace
{
constexpr int kBoxes = 1000;
constexpr int kSteps = 300;
constexpr float kStep = 0.02f;
constexpr float kHalfSize = 0.25f;

// The place of box i: columns on a 10 x 10 grid, ten boxes a column with
// gaps between them.
btVector3 BoxPosition(int i)
{
    return btVector3(0.75f * float(i % 10), 1.0f + 0.6f * float(i / 100), 0.75f * float((i / 10) % 10));
}

// Counts the collision messages of a box whose game object handles them.
class ContactCounter : public Kyvex::Component
{
public:
    static constexpr int kClassID = 320;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    unsigned GetSupportedMessages() override { return Kyvex::kHasCollisionStay; }
    static void RegisterClass() { RegisterClassAfterBase<ContactCounter, Kyvex::Component>("ContactCounter", false); }
    static void Count(Object* receiver, int, MessageData&) { ++static_cast<ContactCounter*>(receiver)->messages; }
    int messages = 0;
};

void StartEngineClasses()
{
    Kyvex::GameObject::RegisterClass();
    Transform::RegisterClass();
    Mesh::RegisterClass();
    Kyvex::Material::RegisterClass();
    Sprite::RegisterClass();
    Shader::RegisterClass();
    RegisterRendererClasses();
    ContactCounter::RegisterClass();
    RegisterObjectModelClasses();
    RegisterTransformClasses();
    RegisterPhysicsComponentClasses();
    RegisterManagerClassInfos();
    PhysicsManager::RegisterClass();
    InitializeClassRegistry();
    CreateMessageHandler();
    CallClassInitCallbacks();
    CallClassPostInitCallbacks();
    for (const MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay})
        RegisterMessageCallback(ContactCounter::kClassID, *message, &ContactCounter::Count, message->parameterType);
    InitializeMessageForwarders();
}

// The scene of game objects with colliders and bodies, in a running kit
// with a physics manager in its slot.
class EngineScene
{
public:
    EngineScene()
    {
        InitializePhysics();
        m_Manager = static_cast<PhysicsManager*>(Object::CreateByClassID(PhysicsManager::kClassID, 0, kMemBaseObject));
        GetManagerContext().SetManager(kPhysicsManagerSlot, m_Manager);
        m_Manager->AwakeAfterLoad(0);
        Kyvex::GameObject& ground = NewObject(btVector3(3.5f, -0.5f, 3.5f));
        static_cast<BoxCollider*>(AddComponentUnchecked(ground, BoxCollider::kClassID, nullptr, nullptr))
            ->SetSize(Vector3f(40, 1, 40));
        for (int i = 0; i < kBoxes; ++i)
        {
            Kyvex::GameObject& box = NewObject(BoxPosition(i));
            box.SetLayer(unsigned(i % 10));
            AddComponentUnchecked(box, Rigidbody::kClassID, nullptr, nullptr);
            static_cast<BoxCollider*>(AddComponentUnchecked(box, BoxCollider::kClassID, nullptr, nullptr))
                ->SetSize(Vector3f(2 * kHalfSize, 2 * kHalfSize, 2 * kHalfSize));
            if (i % 10 == 0)
            {
                AddComponentUnchecked(box, ContactCounter::kClassID, nullptr, nullptr);
                box.UpdateSupportedMessages();
            }
        }
    }
    ~EngineScene()
    {
        for (int id : m_Objects)
            if (auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(id)))
                DestroyGameObjectHierarchy(*gameObject);
        GetManagerContext().SetManager(kPhysicsManagerSlot, nullptr);
        DeleteSingleObject(m_Manager);
        CleanupPhysics();
    }
    PhysicsManager& Manager() const { return *m_Manager; }

private:
    Kyvex::GameObject& NewObject(const btVector3& position)
    {
        Kyvex::GameObject& gameObject = CreateGameObject("Box", "Transform", nullptr);
        m_Objects.push_back(gameObject.GetInstanceID());
        static_cast<Transform*>(gameObject.QueryTransform())->SetPosition(Vector3f(position.x(), position.y(), position.z()));
        return gameObject;
    }

    PhysicsManager* m_Manager;
    std::vector<int> m_Objects;
};

void BM_FixedStepsThroughTheManager(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = std::make_unique<EngineScene>();
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            scene->Manager().FixedUpdate();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FixedStepsThroughTheManager)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same boxes in a Bullet world of its own, as the kit makes them: a
// dynamic tree broadphase, the sequential impulse solver with 24 passes
// (four for each of the default six position iterations) and every penetration pushed apart by position alone (split impulse),
// 0.8 of it a step, each contact starting from the whole impulse of its
// last step, a contact friction of 0.6 (the default material's; Bullet
// multiplies the two bodies' frictions), an angular drag of 0.05 and the
// kit's sleeping speed for the default threshold (sqrt(2 x 0.005) m/s),
// kept for 0.6 s before a body sleeps (Bullet keeps that time
// process-wide, so the kit's scenes set it for this world too). Each body has a
// box shape of its own, as each collider has: one box shared by all bodies
// would stay in the cache through every box-box test, which no scene of
// separate colliders gets. What the engine's world adds to Bullet's step
// and this one lacks, because the layers, materials and pair flags need
// it: the filter for each new broadphase pair, the materials' combine for
// each new contact point and the pair flags' test for each touching pair
// (about 1 % of the step's instructions together).
class BulletScene
{
public:
    BulletScene() : m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
    {
        m_World.setGravity(btVector3(0, -9.81f, 0));
        m_World.getSolverInfo().m_numIterations = 24;
        m_World.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
        m_World.getSolverInfo().m_erp2 = 0.8f;
        m_World.getSolverInfo().m_warmstartingFactor = 1.0f;
        gDeactivationTime = 0.6f;
        Add(btVector3(20, 0.5f, 20), 0.0f, btVector3(3.5f, -0.5f, 3.5f));
        for (int i = 0; i < kBoxes; ++i)
            Add(btVector3(kHalfSize, kHalfSize, kHalfSize), 1.0f, BoxPosition(i));
    }
    ~BulletScene()
    {
        for (auto& body : m_Bodies)
            m_World.removeRigidBody(body.get());
    }
    void Step() { m_World.stepSimulation(kStep, 0, kStep); }

private:
    void Add(const btVector3& halfExtents, float mass, const btVector3& position)
    {
        btBoxShape& shape = *m_Shapes.emplace_back(std::make_unique<btBoxShape>(halfExtents));
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(position);
        info.m_friction = std::sqrt(0.6f);
        info.m_restitution = 0.0f;
        info.m_angularDamping = 0.05f;
        info.m_linearSleepingThreshold = info.m_angularSleepingThreshold = 0.1f;
        m_Bodies.push_back(std::make_unique<btRigidBody>(info));
        m_World.addRigidBody(m_Bodies.back().get());
    }

    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    std::vector<std::unique_ptr<btBoxShape>> m_Shapes;  // the ground's first, then one a box
    std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
};

void BM_BulletWorldSteps(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = std::make_unique<BulletScene>();
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            scene->Step();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulletWorldSteps)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    CreateJobScheduler();
    StartEngineClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CallClassCleanupCallbacks();
    DestroyJobScheduler();
    StopTestRuntime();
    return 0;
}
