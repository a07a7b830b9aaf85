/*
 * Registers the object, Transform, renderer and physics classes once per test run, and builds and
 * tears down the physics state around each test. The test components defined here are registered
 * in that same pass, and their message handlers go in before the message forwarders are built.
 * After that, a fixed step sends messages into the recorders and listeners, whose stored lines,
 * records and masks the tests read back. The fixture remembers what it makes by instance ID, and
 * its teardown uses those IDs to remove whatever a test has left alive.
 */
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/TerrainPhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Terrain/TerrainModule.h"

namespace
{
// Created during static initialisation and handed to GoogleTest, which owns it, runs SetUp before
// the first test and TearDown after the last.
class PhysicsClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        Mesh::RegisterClass();
        Kyvex::Material::RegisterClass();
        Sprite::RegisterClass();
        Shader::RegisterClass();
        RegisterRendererClasses();
        MessageProbe::RegisterClass();
        MessageRecorder::RegisterClass();
        TransformListener::RegisterClass();
        BoundsRenderer::RegisterClass();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        RegisterPhysicsComponentClasses();
        RegisterTerrainClasses();
        RegisterTerrainPhysicsModuleClasses();
        RegisterClassCallbacks(TestJoint::kClassID, TestJoint::RegisterClass, nullptr, nullptr, nullptr);
        RegisterManagerClassInfos();
        PhysicsManager::RegisterClass();
        // Comes after the registrations above and before the handlers below.
        InitializeClassRegistry();
        CreateMessageHandler();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        // Both handler sets need the message handler created above, and must be in place before
        // InitializeMessageForwarders.
        MessageRecorder::RegisterHandlers();
        TransformListener::RegisterHandlers();
        InitializeMessageForwarders();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PhysicsClassesEnvironment);
} // namespace

void PhysicsTest::SetUp()
{
    CreateJobScheduler(1);
}

void PhysicsTest::StartPhysics()
{
    InitializePhysics();
    // Tells TearDown to shut the kit down; a test that never starts physics skips that cleanup.
    started = true;
}

PhysicsManager& PhysicsTest::InstallManager()
{
    PhysicsManager& manager = New<PhysicsManager>();
    // The slot is filled before the awake call, so the manager is already installed in the context
    // while it wakes. New has recorded its ID, so TearDown deletes it.
    GetManagerContext().SetManager(kPhysicsManagerSlot, &manager);
    manager.AwakeAfterLoad(0);
    return manager;
}

PhysicsManager& PhysicsTest::InstallManager(StoredPhysicsManager stored)
{
    PhysicsManager& manager = New<PhysicsManager>();
    // The stored values are read in before the awake call, so the manager wakes with them and not
    // with its defaults.
    SafeReadStored(stored, manager);
    GetManagerContext().SetManager(kPhysicsManagerSlot, &manager);
    manager.AwakeAfterLoad(0);
    return manager;
}

void MessageProbe::RegisterClass()
{
    RegisterClassAfterBase<MessageProbe, Kyvex::Component>("MessageProbe", false);
}

void MessageRecorder::RegisterClass()
{
    RegisterClassAfterBase<MessageRecorder, Kyvex::Component>("MessageRecorder", false);
}

namespace
{
std::string NameOf(const Kyvex::Component* component)
{
    return component && component->GetGameObject() ? component->GetGameObject()->GetName() : "none";
}

// Shared handler for the recorder's messages: the parameter type decides what is appended to the
// message name or kept aside. Floats go through std::to_string, which prints six decimals, so a
// joint break at 12.5 reads "OnJointBreak 12.500000".
void Record(Object* receiver, int messageID, MessageData& data)
{
    auto& recorder = *static_cast<MessageRecorder*>(receiver);
    std::string line = GetMessageHandler().GetMessageName(messageID);
    if (data.type == kMessageParameterCollision)
    {
        const auto& record = *static_cast<const CollisionRecord*>(data.data.record);
        recorder.collisions.push_back(record);
        // The receiver is on record.side, so the other party has the opposite index. A ball on
        // side 0 that hits a ground without a rigidbody finds rigidbody1 null and takes the name
        // from collider1, giving "OnCollisionEnter Ground".
        const Kyvex::Component* otherBody = record.side == 0 ? record.rigidbody1 : record.rigidbody0;
        const Kyvex::Component* otherCollider = record.side == 0 ? record.collider1 : record.collider0;
        line += " " + NameOf(otherBody ? otherBody : otherCollider);
    }
    else if (data.type == Collider::kClassID)
        line += " " + NameOf(static_cast<Kyvex::Component*>(data.data.object));
    else if (data.type == kMessageParameterFloat)
        line += " " + std::to_string(data.data.floatValue);
    else if (data.type == kMessageParameterVelocityChange)
        recorder.velocities.push_back(*static_cast<const Vector3f*>(data.data.record));
    else if (data.type == kMessageParameterManagedObject)
        recorder.managedObjects.push_back(data.managedObject);
    // Stored before the callback runs, so onMessage can read the current message with
    // lines.back().
    recorder.lines.push_back(line);
    if (recorder.onMessage)
        recorder.onMessage(recorder);
}
} // namespace

void MessageRecorder::RegisterHandlers()
{
    for (const MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay, &kOnTriggerEnter,
                                             &kOnTriggerExit, &kOnTriggerStay, &kOnJointBreak, &kOnDidVelocityChange,
                                             &kOnControllerColliderHit})
        RegisterMessageCallback(kClassID, *message, &Record, message->parameterType);
}

void TransformListener::RegisterClass()
{
    RegisterClassAfterBase<TransformListener, Kyvex::Component>("TransformListener", false);
}

void TransformListener::RegisterHandlers()
{
    RegisterMessageCallback(
        kClassID, kOnTransformChanged,
        [](Object* receiver, int, MessageData& data) {
            auto& listener = *static_cast<TransformListener*>(receiver);
            ++listener.heard;
            listener.lastMask = data.data.intValue;
        },
        kOnTransformChanged.parameterType);
}

void Step(int count)
{
    for (int i = 0; i < count; ++i)
        GetPhysicsManager().FixedUpdate();
}

MessageRecorder& RecorderOn(Kyvex::GameObject& gameObject, unsigned bits)
{
    // A second call for the same game object returns the same recorder with its lines kept; only
    // the bits change.
    auto* recorder = static_cast<MessageRecorder*>(gameObject.QueryComponentExact(MessageRecorder::kClassID));
    if (!recorder)
        recorder = static_cast<MessageRecorder*>(AddComponentUnchecked(gameObject, MessageRecorder::kClassID, nullptr, nullptr));
    recorder->bits = bits;
    // The bits were set after the component was added, so the game object has to gather its
    // supported messages again.
    gameObject.UpdateSupportedMessages();
    return *recorder;
}

// Only neighbouring equal lines are merged: A, B, B, B gives "A", "B x3", while A, B, A stays
// three entries. An empty input gives an empty result.
std::vector<std::string> Runs(const std::vector<std::string>& lines)
{
    std::vector<std::string> runs;
    for (size_t i = 0; i < lines.size();)
    {
        size_t j = i;
        while (j < lines.size() && lines[j] == lines[i])
            ++j;
        runs.push_back(j - i > 1 ? lines[i] + " x" + std::to_string(j - i) : lines[i]);
        i = j;
    }
    return runs;
}

void TestJoint::RegisterClass()
{
    RegisterClassAfterBase<TestJoint, Kyvex::Joint>("TestJoint", false);
}


Kyvex::GameObject& PhysicsTest::NewGameObject(const char* name)
{
    Kyvex::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    gameObjects.push_back(gameObject.GetInstanceID());
    return gameObject;
}

void PhysicsTest::SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent)
{
    auto& transform = static_cast<Transform&>(*child.QueryTransform());
    // A failed assertion here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(transform.SetParent(static_cast<Transform*>(parent.QueryTransform()), kWorldPositionStays));
}

void PhysicsTest::SetHandlers(Kyvex::GameObject& gameObject, unsigned bits)
{
    auto* probe = static_cast<MessageProbe*>(gameObject.QueryComponentExact(MessageProbe::kClassID));
    if (!probe)
        probe = static_cast<MessageProbe*>(AddComponentUnchecked(gameObject, MessageProbe::kClassID, nullptr, nullptr));
    probe->bits = bits;
    gameObject.UpdateSupportedMessages();
}

void PhysicsTest::TearDown()
{
    for (int id : gameObjects)
    {
        auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(id));
        auto* transform = gameObject ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
        // Only roots are destroyed here, and their children go with them. For "Arm" under "Rig",
        // Arm is skipped if its ID comes first, and is no longer found if it comes later.
        if (transform && !transform->GetParent())
            DestroyGameObjectHierarchy(*gameObject);
    }
    // Cleared after the game objects are gone but before the manager is deleted below, so the slot
    // never holds a deleted manager.
    GetManagerContext().SetManager(kPhysicsManagerSlot, nullptr);
    // Newest first; objects a test has already deleted are no longer found by ID and are passed
    // over.
    for (auto id = objects.rbegin(); id != objects.rend(); ++id)
        if (Object* object = FindLoadedObject(*id))
            DeleteSingleObject(object);
    // The kit goes down after the objects made on it, and the job scheduler, created first in
    // SetUp, goes last.
    if (started)
        CleanupPhysics();
    DestroyJobScheduler();
}
