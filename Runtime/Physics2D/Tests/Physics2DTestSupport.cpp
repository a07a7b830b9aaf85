/*
 * Prepares the object system and the 2D physics module once per run through a global test
 * environment, then gives each test its own settings and time manager in the shared manager
 * context. Objects are remembered by instance id instead of by pointer, so teardown can look them
 * up and pass over those a test has already destroyed. Teardown order matters: game objects first,
 * then the manager slots, the remaining objects, the library's globals and last the world.
 */
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
class Physics2DClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Classes are registered before the registry is initialised, and the module is created
        // before the class callbacks run, because those callbacks create the 2D world record.
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        RegisterManagerClassInfos();
        RegisterPhysics2DClasses();
        InitializeClassRegistry();
        // The id map is shared by the whole process and may already exist, so it is made only when
        // absent.
        if (!GetInstanceIDMap())
            InitializeInstanceIDMap();
        CreateMessageHandler();
        CreatePhysics2DModule();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
    }
    void TearDown() override
    {
        // The cleanup callbacks run while the module still exists, the reverse of the order in
        // SetUp.
        CallClassCleanupCallbacks();
        DestroyPhysics2DModule();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Physics2DClassesEnvironment);
} // namespace

void Physics2DTest::SetUp()
{
    manager = GetPhysics2DManager();
    settings = &New<Physics2DSettings>();
    GetManagerContext().SetManager(kPhysics2DSettingsSlot, settings);
    time = &New<TimeManager>();
    GetManagerContext().SetManager(kTimeManagerSlot, time);
}

Kyvex::GameObject& Physics2DTest::NewGameObject(const char* name)
{
    Kyvex::GameObject& gameObject = CreateGameObjectWithName(name);
    gameObjects.push_back(gameObject.GetInstanceID());
    return gameObject;
}

void Physics2DTest::SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent)
{
    ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(parent), kWorldPositionStays));
}

void Physics2DTest::TearDown()
{
    for (int id : gameObjects)
    {
        auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(id));
        auto* transform = gameObject ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
        // Only roots are destroyed directly, since that takes their children along. A child's id
        // is skipped while it has a parent and resolves to null once its root is gone.
        if (transform && !transform->GetParent())
            DestroyGameObjectHierarchy(*gameObject);
    }
    gameObjects.clear();
    // The slots are emptied before the settings and time manager are deleted, so the context does
    // not keep pointers to dead objects.
    GetManagerContext().SetManager(kPhysics2DSettingsSlot, nullptr);
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    for (auto id = objects.rbegin(); id != objects.rend(); ++id)
        if (Object* object = FindLoadedObject(*id))
            DeleteSingleObject(object);
    objects.clear();
    // The next test starts from the default tunables and a fresh world.
    Physics2DSettings& defaults = New<Physics2DSettings>();
    // The tunables are library globals that outlive the settings object, so defaults are applied
    // from a temporary one.
    defaults.ApplyTunables();
    DeleteSingleObject(&defaults);
    // New recorded the temporary object's id as well, so the list is cleared a second time.
    objects.clear();
    Physics2DWorld::ResetIfEmpty();
}

// Needs the world record to exist, which holds between the environment's SetUp and TearDown.
b2World& Physics2DTest::World()
{
    return *Physics2DWorld::Get()->GetWorld();
}
