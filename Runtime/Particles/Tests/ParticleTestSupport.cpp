/*
 * Registers the engine classes the particle tests need once per run, then sets up and removes the
 * state of each test. The global environment fills the class registry and the message handler
 * before the first test runs. After that, SetUp installs a time manager, NewSystem builds systems
 * on new game objects, Frame steps one of them by hand, and TearDown takes it all down. The
 * collision callback is registered once but looks up the hook at each message, so a test can set
 * its hook at any time.
 */
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
class ParticleClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        Mesh::RegisterClass();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        RegisterManagerClassInfos();
        RegisterClassCallbacks(ParticleSystem::kClassID, ParticleSystem::RegisterClass, ParticleSystem::InitializeClass,
                               nullptr, ParticleSystem::CleanupClass);
        RegisterClassCallbacks(Renderer::kClassID, Renderer::RegisterClass, Renderer::InitializeClass, nullptr,
                               Renderer::CleanupClass);
        RegisterClassCallbacks(ParticleSystemRenderer::kClassID, ParticleSystemRenderer::RegisterClass,
                               ParticleSystemRenderer::InitializeClass, nullptr, nullptr);
        InitializeClassRegistry();
        GetManagerContext().InitializeClassIDs();
        CreateMessageHandler();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        // An empty hook makes the message a no-op; calling an empty std::function would throw. The
        // cast holds because the callback is registered for ParticleSystem's class id.
        RegisterMessageCallback(
            ParticleSystem::kClassID, kOnParticleCollision,
            [](Object* receiver, int, MessageData& data) {
                if (ParticleCollisionHook())
                    ParticleCollisionHook()(*static_cast<ParticleSystem*>(receiver), data);
            },
            0);
        InitializeMessageForwarders();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ParticleClassesEnvironment);
} // namespace

// The static is built on the first call, so callers don't depend on initialisation order, and
// assigning through the reference replaces the hook for the whole process.
std::function<void(ParticleSystem&, MessageData&)>& ParticleCollisionHook()
{
    static std::function<void(ParticleSystem&, MessageData&)> hook;
    return hook;
}

void ParticleTest::SetUp()
{
    timeManager = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    timeManager->ResetToDefaults();
    timeManager->ResetTime(true);
    GetManagerContext().SetManager(kTimeManagerSlot, timeManager);
}

void ParticleTest::TearDown()
{
    // Ids are kept instead of pointers, so a game object the test has already destroyed is looked
    // up as null and skipped.
    for (int id : gameObjects)
        if (auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(id)))
            DestroyGameObjectHierarchy(*gameObject);
    gameObjects.clear();
    ParticleCollisionHook() = nullptr;
    // The slot is emptied before the delete, so the context never holds a pointer to a deleted
    // manager.
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    DeleteSingleObject(timeManager);
    // `physics` is a member of the fixture and would dangle after the test; a module installed by
    // someone else is left in place.
    if (GetIPhysics() == &physics)
        SetIPhysics(nullptr);
}

ParticleSystem& ParticleTest::NewSystem(const Configure& configure, const Vector3f& position)
{
    Kyvex::GameObject& gameObject = CreateGameObject("Emitter", "Transform", nullptr);
    gameObjects.push_back(gameObject.GetInstanceID());
    static_cast<Transform*>(gameObject.QueryTransform())->SetPosition(position);
    auto& system = *static_cast<ParticleSystem*>(Object::CreateByClassID(ParticleSystem::kClassID, 0, kMemBaseObject));
    system.ResetToDefaults();
    // Attached without the wake-up of a component added by code.
    gameObject.AppendComponentRaw(&system);
    if (configure)
        configure(system);
    system.AwakeAfterLoad(kDidLoadFromFile);
    return system;
}

ParticleSystem& ParticleTest::NewPlainSystem(float rate, float lifetime, float speed, const Configure& configure)
{
    // The caller's `configure` runs last and can override the values set here. Capturing by
    // reference works because NewSystem calls the lambda before it returns.
    return NewSystem([&](ParticleSystem& system) {
        system.GetShapeModule().enabled = false;
        system.GetEmissionModule().rate.SetScalar(rate);
        system.GetInitialModule().startLifetime.SetScalar(lifetime);
        system.GetInitialModule().startSpeed.SetScalar(speed);
        if (configure)
            configure(system);
    });
}

void ParticleTest::Frame(ParticleSystem& system, float dt)
{
    system.PreUpdate(false, dt);
    system.Update(system.GetParticles(), false, false, 0, dt);
    system.PostUpdate(false);
}

FakeGravityPhysics& ParticleTest::InstallPhysics(const Vector3f& gravity)
{
    physics.gravity = gravity;
    SetIPhysics(&physics);
    return physics;
}
